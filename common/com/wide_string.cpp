#include "common/com/wide_string.h"

#include "common/com/utf.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ostrel {

namespace {
uint32_t* Header(char16_t* data) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(data) - sizeof(uint32_t));
}
} // namespace

WideString::WideString(std::u16string_view text) {
    if (text.empty()) {
        return;
    }
    size_t bytes = text.size() * sizeof(char16_t);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
    if (!block) {
        throw std::bad_alloc();
    }
    uint32_t length = static_cast<uint32_t>(bytes);
    std::memcpy(block, &length, sizeof length);
    data_ = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    std::memcpy(data_, text.data(), bytes);
    data_[text.size()] = 0;
}

WideString& WideString::operator=(const WideString& other) {
    if (this != &other) {
        WideString copy(other);
        std::swap(data_, copy.data_);
    }
    return *this;
}

WideString& WideString::operator=(WideString&& other) noexcept {
    std::swap(data_, other.data_);
    return *this;
}

WideString WideString::FromUtf8(std::string_view text) {
    return WideString(Utf8ToUtf16(text));
}

std::string WideString::ToUtf8() const {
    return Utf16ToUtf8(View());
}

size_t WideString::Length() const {
    if (!data_) {
        return 0;
    }
    uint32_t bytes;
    std::memcpy(&bytes, Header(data_), sizeof bytes);
    return bytes / sizeof(char16_t);
}

void WideString::Clear() {
    Free(data_);
    data_ = nullptr;
}

WideString WideString::Attach(char16_t* data) {
    WideString result;
    result.data_ = data;
    return result;
}

char16_t* WideString::Detach() {
    return std::exchange(data_, nullptr);
}

void WideString::Free(char16_t* data) {
    if (data) {
        std::free(Header(data));
    }
}

} // namespace ostrel
