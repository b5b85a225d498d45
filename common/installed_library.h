// Finding a sibling library of the install at run time: a copy already
// loaded into the process first, then by name from the given folders, then
// from the install's library folders (the folder of the module holding this
// code, and the "lib" folder beside it).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ostrel {

// A handle for dlsym, or null when the library is nowhere. A fileName
// holding a "/" is opened as that path alone.
void* OpenInstalledLibrary(const std::string& fileName,
                           const std::vector<std::filesystem::path>& firstFolders = {});

// The handle of the library when the process has already loaded it; null
// otherwise. Never loads anything.
void* LoadedLibrary(const std::string& fileName);

// The folder of the running program.
std::filesystem::path ProgramFolder();

} // namespace ostrel
