// Texts between the interfaces' wide strings and Qt's strings.
#pragma once

#include "common/com/wide_string.h"

#include <QString>
#include <string_view>

namespace ostrel {

inline QString Q(const WideString& text) {
    return QString::fromUtf16(text.CStr(), static_cast<qsizetype>(text.Length()));
}

inline WideString W(const QString& text) {
    return WideString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

} // namespace ostrel
