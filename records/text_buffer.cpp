#include "records/text_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace ostrel {

namespace {
constexpr size_t kFirstCapacity = 4096;
} // namespace

TTextBuffer::~TTextBuffer() {
    std::free(data_);
}

void TTextBuffer::Append(std::string_view text) {
    if (text.size() > capacity_ - size_) {
        size_t capacity = capacity_ < kFirstCapacity ? kFirstCapacity : capacity_;
        while (capacity - size_ < text.size()) {
            capacity *= 2;
        }
        char* data = static_cast<char*>(std::realloc(data_, capacity));
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        data_ = data;
        capacity_ = capacity;
    }
    if (!text.empty()) {
        std::memcpy(data_ + size_, text.data(), text.size());
        size_ += text.size();
    }
}

void TTextBuffer::Release() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

} // namespace ostrel
