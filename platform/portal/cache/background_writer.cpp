#include "platform/portal/cache/background_writer.h"

#include "common/atomic_file.h"

namespace ostrel {

TBackgroundWriter::~TBackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TBackgroundWriter::Post(std::filesystem::path path, std::vector<std::string> pieces) {
    {
        std::lock_guard lock(mutex_);
        pending_[std::move(path)] = std::move(pieces);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
    }
    wake_.notify_all();
}

void TBackgroundWriter::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

std::string TBackgroundWriter::TakeFailures() {
    std::lock_guard lock(mutex_);
    std::string failures;
    failures.swap(failures_);
    return failures;
}

void TBackgroundWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) {
            return; // stopping, nothing left to write
        }
        auto file = pending_.extract(pending_.begin());
        busy_ = true;
        lock.unlock();
        std::string failure;
        try {
            std::vector<std::string_view> pieces(file.mapped().begin(), file.mapped().end());
            WriteFileAtomically(file.key(), pieces, kPrivateFileMode);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        lock.lock();
        busy_ = false;
        if (!failure.empty()) {
            failures_ += (failures_.empty() ? "" : "\n") + failure;
        }
        idle_.notify_all();
    }
}

} // namespace ostrel
