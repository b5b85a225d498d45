#include "production/production_texts.h"

#include "common/ascii_text.h"
#include "common/hex_digits.h"

#include <charconv>
#include <cstdio>

namespace ostrel {

namespace {
std::string PaddedName(const char* prefix, int64_t number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(number));
    return std::string(prefix) + digits;
}

} // namespace

uint64_t HexTextValue(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    uint64_t value = 0;
    for (char c : text) {
        uint8_t digit = HexDigitValue(c);
        if (digit == kNotHexDigit) {
            return 0;
        }
        value = (value << 4) | digit;
    }
    return value;
}

int64_t BoardModelBatchNumber(std::string_view boardType, int64_t batchNumber) {
    struct TModel {
        std::string_view BoardType;
        int64_t BatchNumber;
    };
    static constexpr TModel kModels[] = {
        {"RT21.06", 1}, {"RT22.07", 2}, {"RT23.07", 3},     {"HC40.06", 4},
        {"HC41.06", 5}, {"HC42.07", 6}, {"WQ3FLT02.09", 7}, {"WQ3FLT02-MXA.07", 8},
    };
    if (batchNumber != 1) {
        return batchNumber;
    }
    for (const TModel& model : kModels) {
        if (SameAsciiText(model.BoardType, boardType)) {
            return model.BatchNumber;
        }
    }
    return batchNumber;
}

std::string BatchName(int64_t number) {
    return PaddedName("AB-", number);
}

std::string VendorName(int64_t number) {
    return PaddedName("VN-", number);
}

int32_t BatchNumberOfName(std::string_view instanceName) {
    std::string_view name = instanceName.substr(0, 255);
    size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') {
        --start;
    }
    int32_t number = 0;
    std::string_view digits = name.substr(start);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

int32_t IndexKey(const WideString& index) {
    std::string text = index.ToUtf8();
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    int32_t key = 0;
    auto [stop, error] = std::from_chars(begin, end, key);
    return error == std::errc() && stop == end && begin != end ? key : 0;
}

} // namespace ostrel
