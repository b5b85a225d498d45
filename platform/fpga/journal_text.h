// One journal record as a line for a person to read:
//   2024-05-01T12:00:00Z USB0 hard CPLD: program cpld.bin, 4 bytes, sha256 9f86…,
//   address "0x0", location "InternalFlash": programmed
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::bench {

// A record of an event not known here is shown as its JSON text.
std::string JournalText(const nlohmann::json& record);

} // namespace ostrel::bench
