// Lossless conversion between UTF-8 (text inside the code) and UTF-16 (text
// crossing interfaces). Malformed input becomes U+FFFD, never an error.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace ostrel
