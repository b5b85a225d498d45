// A stand-in for the host's workspace library, built as a libtressik.so of
// its own for the tests: it records what reaches the workspace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::testing {

struct TWorkspaceMessage {
    std::string Class, Text, Source, Document, Process, Parameters;
    int32_t ImageIndex, LineNumber, ColumnNumber, Flags;
    friend bool operator==(const TWorkspaceMessage&, const TWorkspaceMessage&) = default;
};

struct TWorkspaceRecord {
    std::vector<std::pair<std::string, int32_t>> OutputLines;
    std::vector<TWorkspaceMessage> Messages;
    // References held on the workspace and the panel together.
    int References = 0;
};

// Exported by the stand-in.
using TFakeWorkspaceRecord = TWorkspaceRecord* (*)();
inline constexpr const char* kFakeWorkspaceRecordName = "FakeWorkspaceRecord";

} // namespace ostrel::testing
