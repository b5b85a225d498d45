// The 1-Wire driver library (libibfs32.so) as the device layer reaches it:
// found at run time and its functions looked up by name, never linked, so
// that another library exporting the same functions can take its place.
#pragma once

#include "api/onewire/tmex.h"

#include <string>

namespace ostrel {

struct TTmexFunctions {
    decltype(&::TMReadDefaultPort) ReadDefaultPort = nullptr;
    decltype(&::TMExtendedStartSession) ExtendedStartSession = nullptr;
    decltype(&::TMSetup) Setup = nullptr;
    decltype(&::TMFirst) First = nullptr;
    decltype(&::TMNext) Next = nullptr;
    decltype(&::TMRom) Rom = nullptr;
    decltype(&::TMExtendedReadPage) ExtendedReadPage = nullptr;
    decltype(&::TMProgramBlock) ProgramBlock = nullptr;
    decltype(&::TMProgramByte) ProgramByte = nullptr;
    decltype(&::TMEndSession) EndSession = nullptr;
};

class TTmexDriver {
public:
    static constexpr const char* kLibraryName = "libibfs32.so";

    // Found on first use: the copy already loaded in the process, else the
    // library in the folder of the module holding this code or in the lib
    // folder beside it (the install's library folder). Never unloaded.
    static const TTmexDriver& Instance();

    // False when the library or one of its functions was not found; every
    // session start then fails.
    bool Loaded() const { return loaded_; }
    // Why the library is not loaded; empty when it is.
    const std::string& Problem() const { return problem_; }
    // All set when Loaded().
    const TTmexFunctions& Functions() const { return functions_; }

private:
    TTmexDriver();

    TTmexFunctions functions_;
    bool loaded_ = false;
    std::string problem_;
};

// The one state buffer of TM_STATE_BUFFER_SIZE bytes handed to every driver
// call that takes one.
void* TmexState();

} // namespace ostrel
