#include "common/com/hresult.h"

#include <cstdio>

namespace ostrel {

std::string StatusText(HResult status) {
    const char* name = nullptr;
    const char* description = nullptr;
    switch (static_cast<uint32_t>(status)) {
#define OSTREL_STATUS(n, value, text)                                                              \
    case value:                                                                                    \
        name = #n;                                                                                 \
        description = text;                                                                        \
        break;
#include "common/com/status_codes.def"
#undef OSTREL_STATUS
    }
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(status));
    if (name == nullptr) {
        return std::string("status ") + code;
    }
    return std::string(name) + " (" + code + "): " + description;
}

} // namespace ostrel
