// 32-bit statuses returned by every interface method: 0 is success, a set top
// bit is failure.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

using HResult = int32_t;

#define OSTREL_STATUS(name, value, description)                                                    \
    inline constexpr HResult name = static_cast<HResult>(static_cast<uint32_t>(value));
#include "common/com/status_codes.def"
#undef OSTREL_STATUS

constexpr bool Succeeded(HResult status) {
    return status >= 0;
}
constexpr bool Failed(HResult status) {
    return status < 0;
}

// "E_UNEXPECTED (0x8000FFFF): unexpected failure"; unknown codes show as hex.
std::string StatusText(HResult status);

} // namespace ostrel
