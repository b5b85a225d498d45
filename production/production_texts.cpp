#include "production/production_texts.h"

#include <charconv>
#include <cstdio>

namespace ostrel {

namespace {
std::string PaddedName(const char* prefix, int64_t number) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%07lld", static_cast<long long>(number));
    return std::string(prefix) + digits;
}

bool NeedsQuotes(std::string_view item) {
    for (char c : item) {
        if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') {
            return true;
        }
    }
    return false;
}
} // namespace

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

std::string CommaText(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        const std::string& item = items[i];
        if (!NeedsQuotes(item)) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            text += c;
            if (c == '"') {
                text += '"';
            }
        }
        text += '"';
    }
    return text;
}

std::vector<std::string> ParseCommaText(std::string_view text) {
    std::vector<std::string> items;
    size_t i = 0;
    if (text.empty()) {
        return items;
    }
    for (;;) {
        std::string item;
        if (i < text.size() && text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < text.size() && text[i] != ',') {
                item += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',') {
                item += text[i++];
            }
        }
        items.push_back(std::move(item));
        if (i >= text.size()) {
            return items;
        }
        ++i; // the comma
    }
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
