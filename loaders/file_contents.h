// A whole file held in one buffer, for the loaders that parse from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

class TFileContents {
public:
    enum class TStatus {
        Ok,
        Missing,    // no file at the path
        Unreadable, // the file exists but could not be opened or read
    };

    // Replaces the held bytes with the file's. On failure nothing is held and
    // ErrorNumber gives the errno value of the failed call.
    TStatus Read(const std::string& path);
    // Replaces the held bytes with a copy of bytes.
    void Assign(std::span<const uint8_t> bytes);

    std::span<const uint8_t> Bytes() const { return {data_.get(), size_}; }
    std::string_view Text() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
    int ErrorNumber() const { return errorNumber_; }

private:
    void Clear();

    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
    int errorNumber_ = 0;
};

} // namespace ostrel
