// Temporary folders for tests: a new one under the system's temporary folder,
// and one that is removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel::testing {

// A new empty folder PREFIX-XXXXXX under the system's temporary folder; the
// caller removes it.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

class TScratchFolder {
public:
    explicit TScratchFolder(const std::string& prefix = "ostrel-test");
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string PathOf(std::string_view name) const { return (path_ / name).string(); }

    // Writes bytes to a new file of that name and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;

    static std::string Read(const std::string& path) { return ReadWholeFile(path); }

private:
    std::filesystem::path path_;
};

} // namespace ostrel::testing
