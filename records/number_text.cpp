#include "records/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ostrel {

namespace {
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

template <class Int> bool TextToInteger(std::string_view text, Int& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    Int parsed{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) {
        return false;
    }
    value = parsed;
    return true;
}
} // namespace

std::string FloatToText(double value, char decimalSeparator) {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0";
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.dddddddddddddde[+-]xx
    std::string_view text(buffer);
    bool negative = text.front() == '-';
    if (negative) {
        text.remove_prefix(1);
    }
    size_t ePos = text.find('e');
    std::string digits;
    digits += text[0];
    digits.append(text.substr(2, ePos - 2));
    int exponent = std::atoi(std::string(text.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += decimalSeparator;
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    size_t integerDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
        out += digits;
        out.append(integerDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, integerDigits);
        out += decimalSeparator;
        out.append(digits, integerDigits);
    }
    return out;
}

bool TextToFloat(std::string_view text, char decimalSeparator, double& value) {
    text = TrimBlanks(text);
    std::string normal;
    size_t i = 0;
    auto digitsAt = [&](size_t& k) {
        size_t start = k;
        while (k < text.size() && text[k] >= '0' && text[k] <= '9') {
            normal += text[k++];
        }
        return k - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        normal += text[i++];
    }
    size_t mantissaDigits = digitsAt(i);
    if (i < text.size() && text[i] == decimalSeparator) {
        normal += '.';
        ++i;
        mantissaDigits += digitsAt(i);
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            normal += text[i++];
        }
        if (digitsAt(i) == 0) {
            return false;
        }
    }
    if (i != text.size()) {
        return false;
    }
    char* end = nullptr;
    double parsed = std::strtod(normal.c_str(), &end);
    if (end != normal.c_str() + normal.size() || std::isinf(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool TextToInt32(std::string_view text, int32_t& value) {
    return TextToInteger(text, value);
}

bool TextToInt64(std::string_view text, int64_t& value) {
    return TextToInteger(text, value);
}

std::string CurrencyToText(TCurrency value, char decimalSeparator) {
    bool negative = value.Scaled < 0;
    uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(value.Scaled) : static_cast<uint64_t>(value.Scaled);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
        std::string decimals(digits);
        while (decimals.back() == '0') {
            decimals.pop_back();
        }
        out += decimalSeparator;
        out += decimals;
    }
    return out;
}

bool TextToCurrency(std::string_view text, char decimalSeparator, TCurrency& value) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    size_t separator = text.find(decimalSeparator);
    std::string_view whole = text.substr(0, separator);
    std::string_view decimals =
        separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
    if (whole.empty() && decimals.empty()) {
        return false;
    }
    uint64_t units = 0;
    if (!whole.empty()) {
        auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), units);
        if (error != std::errc() || end != whole.data() + whole.size()) {
            return false;
        }
    }
    uint64_t fraction = 0;
    for (size_t k = 0; k < 4; ++k) {
        fraction *= 10;
        if (k < decimals.size()) {
            if (decimals[k] < '0' || decimals[k] > '9') {
                return false;
            }
            fraction += static_cast<uint64_t>(decimals[k] - '0');
        }
    }
    for (size_t k = 4; k < decimals.size(); ++k) {
        if (decimals[k] < '0' || decimals[k] > '9') {
            return false;
        }
    }
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / 10000;
    if (units > kLimit) {
        return false;
    }
    int64_t scaled = static_cast<int64_t>(units * 10000 + fraction);
    value.Scaled = negative ? -scaled : scaled;
    return true;
}

} // namespace ostrel
