#include "platform/onewire/sim_arguments.h"

#include <charconv>

namespace ostrel::onewire_sim::tool {

bool IsHelp(const TArguments& args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

const std::string& TakeValue(const TArguments& args, size_t& index) {
    if (index + 1 >= args.size()) {
        throw EUsageError(args[index] + " needs a value");
    }
    return args[++index];
}

int64_t ParseNumber(const std::string& text, const std::string& what, int64_t minimum,
                    int64_t maximum, int base) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < minimum || value > maximum) {
        throw EUsageError(what + " must be a whole number from " + std::to_string(minimum) +
                          " to " + std::to_string(maximum) + (base == 16 ? " in hexadecimal" : ""));
    }
    return value;
}

bool ParseYesNo(const std::string& text, const std::string& what) {
    if (text != "yes" && text != "no") {
        throw EUsageError(what + " must be yes or no");
    }
    return text == "yes";
}

TRom ParseRomArgument(const std::string& text) {
    std::optional<TRom> rom = ParseRomText(text);
    if (!rom) {
        throw EUsageError("ROMID must be 16 hexadecimal digits");
    }
    return *rom;
}

} // namespace ostrel::onewire_sim::tool
