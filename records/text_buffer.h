// TTextBuffer: a growable text buffer in malloc'd memory. Growing goes through
// realloc, which moves a large buffer by remapping its pages instead of
// copying them, so building a document of many megabytes line by line costs
// one pass over its bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace ostrel {

class TTextBuffer {
public:
    TTextBuffer() = default;
    ~TTextBuffer();
    TTextBuffer(const TTextBuffer&) = delete;
    TTextBuffer& operator=(const TTextBuffer&) = delete;

    std::string_view View() const { return std::string_view(data_, size_); }
    // Appends the text; throws std::bad_alloc when memory runs out.
    void Append(std::string_view text);
    // Empties the buffer and keeps its memory for what comes next.
    void Clear() { size_ = 0; }
    // Empties the buffer and gives its memory back.
    void Release();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace ostrel
