#include "identification/onewire/tmex_driver.h"

#include <array>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>

namespace ostrel {

namespace {
// The folder of the executable or library this code is linked into.
std::filesystem::path ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&TmexState), &info) != 0 && info.dli_fname != nullptr &&
        std::string(info.dli_fname) != program_invocation_name) {
        return std::filesystem::path(info.dli_fname).parent_path();
    }
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

void* OpenLibrary(std::string& problem) {
    if (void* loaded = dlopen(TTmexDriver::kLibraryName, RTLD_NOW | RTLD_NOLOAD)) {
        return loaded;
    }
    std::filesystem::path folder = ModuleFolder();
    for (const std::filesystem::path& candidate :
         {folder / TTmexDriver::kLibraryName, folder / ".." / "lib" / TTmexDriver::kLibraryName}) {
        if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return library;
        }
        problem = dlerror();
    }
    return nullptr;
}

template <class Function>
bool Resolve(void* library, const char* name, Function& function, std::string& problem) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr) {
        problem = std::string(TTmexDriver::kLibraryName) + " has no function " + name;
    }
    return function != nullptr;
}
} // namespace

TTmexDriver::TTmexDriver() {
    void* library = OpenLibrary(problem_);
    if (library == nullptr) {
        return;
    }
    TTmexFunctions& f = functions_;
    loaded_ = Resolve(library, "TMReadDefaultPort", f.ReadDefaultPort, problem_) &&
              Resolve(library, "TMExtendedStartSession", f.ExtendedStartSession, problem_) &&
              Resolve(library, "TMSetup", f.Setup, problem_) &&
              Resolve(library, "TMFirst", f.First, problem_) &&
              Resolve(library, "TMNext", f.Next, problem_) &&
              Resolve(library, "TMRom", f.Rom, problem_) &&
              Resolve(library, "TMExtendedReadPage", f.ExtendedReadPage, problem_) &&
              Resolve(library, "TMProgramBlock", f.ProgramBlock, problem_) &&
              Resolve(library, "TMProgramByte", f.ProgramByte, problem_) &&
              Resolve(library, "TMEndSession", f.EndSession, problem_);
    if (loaded_) {
        problem_.clear();
    }
}

const TTmexDriver& TTmexDriver::Instance() {
    static const TTmexDriver driver;
    return driver;
}

void* TmexState() {
    alignas(8) static std::array<unsigned char, TM_STATE_BUFFER_SIZE> state{};
    return state.data();
}

} // namespace ostrel
