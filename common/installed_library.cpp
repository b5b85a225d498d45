#include "common/installed_library.h"

#include <dlfcn.h>
#include <system_error>

namespace ostrel {

namespace {

std::vector<std::filesystem::path> LibraryFolders() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolders), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
    return {folder, folder.parent_path() / "lib"};
}

void* OpenFrom(const std::vector<std::filesystem::path>& folders, const std::string& fileName) {
    for (const auto& folder : folders) {
        std::filesystem::path candidate = folder / fileName;
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) {
            if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                return handle;
            }
        }
    }
    return nullptr;
}

} // namespace

void* LoadedLibrary(const std::string& fileName) {
    return dlopen(fileName.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

void* OpenInstalledLibrary(const std::string& fileName,
                           const std::vector<std::filesystem::path>& firstFolders) {
    if (fileName.find('/') != std::string::npos) {
        return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (void* loaded = LoadedLibrary(fileName)) {
        return loaded;
    }
    if (void* handle = OpenFrom(firstFolders, fileName)) {
        return handle;
    }
    return OpenFrom(LibraryFolders(), fileName);
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

} // namespace ostrel
