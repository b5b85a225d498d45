// TBackgroundWriter: writes the cache folder's files on a thread of its own,
// so that a caller never waits for the disk. A file posted again before its
// earlier content went out is written once, with the newest content.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class TBackgroundWriter {
public:
    TBackgroundWriter() = default;
    // Writes everything still pending, then stops the thread.
    ~TBackgroundWriter();
    TBackgroundWriter(const TBackgroundWriter&) = delete;
    TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

    // Replaces the file atomically with the pieces, one after the other,
    // readable by the user only; returns at once.
    void Post(std::filesystem::path path, std::vector<std::string> pieces);
    // Waits until everything posted so far is written.
    void Flush();
    // What went wrong since the last call, one failure per line; empty when
    // every write succeeded.
    std::string TakeFailures();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::map<std::filesystem::path, std::vector<std::string>> pending_;
    std::string failures_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ostrel
