// Runs a peer tool (srec_cat, the MIPS binutils) for a test, through the
// shell; arguments are paths the test made, free of shell metacharacters.
#pragma once

#include <cstdlib>
#include <string>

namespace ostrel::testing {

// True when the command ran and exited with status 0.
inline bool RunPeer(const std::string& command) {
    int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace ostrel::testing
