// WideString: an owned UTF-16 string that is one pointer wide. The pointer
// addresses the characters; the 32-bit byte length sits just before them and a
// terminating zero after them. The block comes from malloc, so a string
// allocated in one module can be freed in any other.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

class WideString {
public:
    WideString() = default;
    WideString(std::u16string_view text);
    WideString(const char16_t* text) : WideString(std::u16string_view(text ? text : u"")) {}
    WideString(const WideString& other) : WideString(other.View()) {}
    WideString(WideString&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    ~WideString() { Free(data_); }

    WideString& operator=(const WideString& other);
    WideString& operator=(WideString&& other) noexcept;

    static WideString FromUtf8(std::string_view text);
    std::string ToUtf8() const;

    // Number of UTF-16 code units.
    size_t Length() const;
    bool Empty() const { return Length() == 0; }
    // Never null: an empty string gives "".
    const char16_t* CStr() const { return data_ ? data_ : u""; }
    std::u16string_view View() const { return {CStr(), Length()}; }
    // The raw pointer: null for an empty string.
    char16_t* Data() const { return data_; }

    void Clear();
    // Takes a pointer previously handed out by Detach (or by another module).
    static WideString Attach(char16_t* data);
    char16_t* Detach();

    friend bool operator==(const WideString& a, const WideString& b) {
        return a.View() == b.View();
    }

private:
    static void Free(char16_t* data);
    char16_t* data_ = nullptr;
};

} // namespace ostrel
