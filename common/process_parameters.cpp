#include "common/process_parameters.h"

#include "common/ascii_text.h"

namespace ostrel {

namespace {
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}
} // namespace

std::optional<std::string> ProcessParameter(std::string_view parameters, std::string_view name) {
    for (size_t start = 0;;) {
        size_t bar = parameters.find('|', start);
        std::string_view pair =
            parameters.substr(start, bar == std::string_view::npos ? bar : bar - start);
        size_t equals = pair.find('=');
        if (equals != std::string_view::npos && SameAsciiText(Trim(pair.substr(0, equals)), name)) {
            return std::string(Trim(pair.substr(equals + 1)));
        }
        if (bar == std::string_view::npos) {
            return std::nullopt;
        }
        start = bar + 1;
    }
}

std::string ProcessParameters(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) {
        if (!text.empty()) {
            text += '|';
        }
        text += name + '=' + (value.empty() ? std::string(" ") : value);
    }
    return text;
}

} // namespace ostrel
