// The 1-Wire log in the host's workspace: each line goes to the workspace's
// output and, as a message of class "[Log]" from source "1-Wire" with image
// index 71, to its message panel. The workspace comes from libtressik.so
// when, and only when, the host has loaded that library.
#pragma once

#include "identification/onewire/one_wire_log.h"

namespace ostrel {

class TWorkspaceLog : public IOneWireLog {
public:
    static constexpr const char* kLibraryName = "libtressik.so";

    // Without the workspace library in the process, the line is dropped.
    void Line(const std::string& line) override;

    // The process-wide instance every manager starts with.
    static TWorkspaceLog& Instance();
};

} // namespace ostrel
