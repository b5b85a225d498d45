// Where the 1-Wire layer's log lines go. The station's default is the host's
// workspace (TWorkspaceLog); tests and the command-line tool put their own
// log in its place to capture the lines.
#pragma once

#include <string>

namespace ostrel {

class IOneWireLog {
public:
    virtual ~IOneWireLog() = default;
    // An empty line is a line too.
    virtual void Line(const std::string& line) = 0;
};

} // namespace ostrel
