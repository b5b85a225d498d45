#include "identification/onewire/tmex_driver.h"

#include "common/installed_library.h"

#include <array>
#include <dlfcn.h>

namespace ostrel {

namespace {
// When the library is nowhere, the problem is the loader's last complaint.
void* OpenLibrary(std::string& problem) {
    void* library = OpenInstalledLibrary(TTmexDriver::kLibraryName);
    if (library == nullptr) {
        const char* reason = dlerror();
        problem =
            reason != nullptr ? reason : std::string(TTmexDriver::kLibraryName) + " was not found";
    }
    return library;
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
