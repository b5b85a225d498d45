#include "platform/onewire/sim_arguments.h"

namespace ostrel::onewire_sim::tool {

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
