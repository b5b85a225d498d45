#include "platform/onewire/port_state.h"

#include "common/atomic_file.h"
#include "common/hex_digits.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

namespace ostrel::onewire_sim {

namespace {
using nlohmann::json;

constexpr const char* kFormat = "ostrel-onewire-port/1";

template <size_t N> void ParseHexInto(const json& value, const std::string& what, uint8_t* out) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() != 2 * N) {
        throw EPortStateError(what + " must be " + std::to_string(2 * N) + " hexadecimal digits");
    }
    for (size_t i = 0; i < N; ++i) {
        uint8_t high = HexDigitValue(text[2 * i]);
        uint8_t low = HexDigitValue(text[2 * i + 1]);
        if ((high | low) > 0x0F) {
            throw EPortStateError(what + " holds a character that is no hexadecimal digit");
        }
        out[i] = static_cast<uint8_t>(high << 4 | low);
    }
}

json ChipToJson(const TChip& chip) {
    json pages = json::array();
    for (int page = 0; page < kPageCount; ++page) {
        pages.push_back(HexText(std::span(chip.Data).subspan(page * kPageSize, kPageSize)));
    }
    return {{"Rom", RomText(chip.Rom)},
            {"Present", chip.Present},
            {"Status", HexText(chip.Status)},
            {"Pages", pages},
            {"Faults",
             {{"UnreadablePages", chip.Faults.UnreadablePages},
              {"UnreadableStatus", chip.Faults.UnreadableStatus},
              {"VanishAfterSessions", chip.Faults.VanishAfterSessions}}}};
}

TChip ChipFromJson(const json& value, size_t index) {
    const std::string where = "chip " + std::to_string(index) + ": ";
    TChip chip;
    std::optional<TRom> rom = ParseRomText(value.at("Rom").get_ref<const std::string&>());
    if (!rom) {
        throw EPortStateError(where + "Rom must be 16 hexadecimal digits");
    }
    chip.Rom = *rom;
    chip.Present = value.value("Present", true);
    ParseHexInto<kStatusSize>(value.at("Status"), where + "Status", chip.Status.data());
    const json& pages = value.at("Pages");
    if (!pages.is_array() || pages.size() != kPageCount) {
        throw EPortStateError(where + "Pages must list 4 pages");
    }
    for (int page = 0; page < kPageCount; ++page) {
        ParseHexInto<kPageSize>(pages[page], where + "page " + std::to_string(page),
                                chip.Data.data() + page * kPageSize);
    }
    if (value.contains("Faults")) {
        const json& faults = value.at("Faults");
        chip.Faults.UnreadablePages = faults.value("UnreadablePages", std::vector<int>{});
        chip.Faults.UnreadableStatus = faults.value("UnreadableStatus", false);
        chip.Faults.VanishAfterSessions = faults.value("VanishAfterSessions", -1);
    }
    return chip;
}
} // namespace

TChip NewChip(uint8_t family, uint64_t serial, bool externalSupply) {
    TChip chip;
    chip.Rom = MakeRom(family, serial);
    chip.Data.fill(0xFF);
    chip.Status = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7F};
    if (externalSupply) {
        chip.Status[kSwitchStatusAddress] |= kSupplyBit;
    }
    return chip;
}

TChip* FindChip(TPortState& port, const TRom& rom) {
    auto found = std::ranges::find(port.Chips, rom, &TChip::Rom);
    return found == port.Chips.end() ? nullptr : &*found;
}

std::string PortStateToJson(const TPortState& port) {
    json chips = json::array();
    for (const TChip& chip : port.Chips) {
        chips.push_back(ChipToJson(chip));
    }
    json document = {{"Format", kFormat},
                     {"Faults",
                      {{"FailSessionStarts", port.Faults.FailSessionStarts},
                       {"FailProgramBlocks", port.Faults.FailProgramBlocks},
                       {"InterruptNextWrite", port.Faults.InterruptNextWrite}}},
                     {"Chips", chips}};
    return document.dump(2) + "\n";
}

TPortState PortStateFromJson(const std::string& text) {
    try {
        json document = json::parse(text);
        if (document.value("Format", std::string()) != kFormat) {
            throw EPortStateError(std::string("not a port state: Format is not \"") + kFormat +
                                  "\"");
        }
        TPortState port;
        if (document.contains("Faults")) {
            const json& faults = document.at("Faults");
            port.Faults.FailSessionStarts = faults.value("FailSessionStarts", 0);
            port.Faults.FailProgramBlocks = faults.value("FailProgramBlocks", 0);
            port.Faults.InterruptNextWrite = faults.value("InterruptNextWrite", false);
        }
        const json& chips = document.at("Chips");
        for (size_t i = 0; i < chips.size(); ++i) {
            port.Chips.push_back(ChipFromJson(chips[i], i));
        }
        return port;
    } catch (const json::exception& e) {
        throw EPortStateError(e.what());
    }
}

TPortState LoadPortState(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw EPortStateError("cannot open " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return PortStateFromJson(text.str());
    } catch (const EPortStateError& e) {
        throw EPortStateError(file.string() + ": " + e.what());
    }
}

void SavePortState(const TPortState& port, const std::filesystem::path& file) {
    WriteFileAtomically(file, PortStateToJson(port));
}

} // namespace ostrel::onewire_sim
