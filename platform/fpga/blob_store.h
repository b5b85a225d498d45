// The state folder's copies of what devices received: one file per content
// under <state>/blobs/, named by the content's SHA-256. File names from the
// bench or from callers never become part of a path, so nothing is written
// outside the state folder whatever a device is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::bench {

class TBlobStore {
public:
    explicit TBlobStore(std::filesystem::path stateFolder);

    // Keeps bytes (once per content) and returns their SHA-256. Throws
    // std::system_error when the folder cannot be written.
    std::string Store(std::span<const uint8_t> bytes) const;
    // EBenchError for a text that is not a SHA-256 or a content not kept.
    std::vector<uint8_t> Read(std::string_view sha256) const;

private:
    std::filesystem::path PathOf(std::string_view sha256) const;

    std::filesystem::path folder_;
};

} // namespace ostrel::bench
