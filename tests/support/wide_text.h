// Wide strings from UTF-8 text, for tests that call the binary contract.
#pragma once

#include "common/com/wide_string.h"

#include <string_view>

namespace ostrel::testing {

inline WideString W(std::string_view text) {
    return WideString::FromUtf8(text);
}

} // namespace ostrel::testing
