// The journal of what the bench's devices received: <state>/journal.jsonl,
// one JSON object per line, in the order it happened. Every record has
//   "time"        UTC, "2024-05-01T12:00:00Z"
//   "event"       "program", "firmware", "memory", "reset", "start",
//                 "initiate-test" or "read-test-result"
//   "board"       the board's port ID
//   "place"       "controller", "board", "hard" or "soft" (its chain)
//   "device"      the device's id (bench_description.h)
//   "designator"  the device's designator at that moment
// and by event:
//   program, firmware: "path" as given, "name" (its last component),
//       "address", "location" (program only), "programmed" (true/false) and,
//       when the file could be read, "size" and "sha256" (when programmed,
//       the bytes are kept in the blob store), else "error";
//   memory: "address" ("0x" and 16 hex digits), "size", "sha256";
//   initiate-test: "started"; read-test-result: "test", "result".
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace ostrel::bench {

class TJournal {
public:
    explicit TJournal(const std::filesystem::path& stateFolder);

    // Adds "time" and appends the record as one line, with one write to a
    // file opened for appending, so records of several processes never mix.
    // Throws std::system_error when the state folder cannot be written.
    void Append(nlohmann::json record) const;
    // Every record, oldest first; none when there is no journal yet.
    // EBenchError "<file> line N: ..." for a line that is not a JSON object.
    std::vector<nlohmann::json> ReadAll() const;
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

} // namespace ostrel::bench
