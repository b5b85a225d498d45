// Reading the bench file: a JSON object
//   {"deviceTypes": [{"name": "XC3S1500", "code": 101, "designators": ["FPGA"]}],
//    "boards": [{"portId": "USB0", "controller": {device}, "firmwareDevice": "CPU",
//                "boardChain": [entry], "hardChain": [entry], "softChain": [entry]}]}
// where an entry is {"name": "..."} without a device, or a device with an
// optional entry name:
//   {"name": "...", "id": "...", "designator": "FPGA", "type": "XC3S1500",
//    "parameters": {"QuendleConfiguration": "UniqueId_QL=...|..."},
//    "programmingFailures": 2 or "always", "selfTestStarts": true,
//    "testResults": {"7": 1, "8": 2}}
// Only "portId" and a device's "designator" are required; unknown keys are
// errors, so that a misspelt behaviour is not silently ignored.
#pragma once

#include "platform/fpga/bench_description.h"

#include <filesystem>
#include <string_view>

namespace ostrel::bench {

// EBenchError "not JSON: parse error at line L, column C: ..." for text that
// is not JSON, or "<JSON pointer>: ..." for JSON that is not a bench of the form above:
// wrong types, an empty port ID or designator, a port ID used twice (without
// regard to case), a device id used twice on a board, a firmware device not on
// its board, a device type not listed, a type name or designator listed for
// two types.
TBenchDescription ParseBench(std::string_view text);

// ParseBench of the file's content; the message of EBenchError begins with
// the file name, also when the file cannot be read.
TBenchDescription ReadBenchFile(const std::filesystem::path& file);

} // namespace ostrel::bench
