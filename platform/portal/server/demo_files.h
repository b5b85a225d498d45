// The demonstration factory's programming files, built from demo_monitor.S
// with the MIPS binutils and srec_cat and embedded in the server: a
// big-endian ELF, the raw binary of its code and the same code as Intel HEX.
#pragma once

#include <string_view>

namespace ostrel {

extern const std::string_view kEmbeddedMonitorElf;
extern const std::string_view kEmbeddedMonitorBin;
extern const std::string_view kEmbeddedMonitorHex;

} // namespace ostrel
