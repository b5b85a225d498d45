// The simulated 1-Wire port as its state file holds it: the chips on the bus
// with their memories, and the faults a test asks the port to show.
#pragma once

#include "platform/onewire/rom_code.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::onewire_sim {

inline constexpr int kPageCount = 4;
inline constexpr int kPageSize = 32;
inline constexpr int kDataSize = kPageCount * kPageSize;
inline constexpr int kStatusSize = 8;
// Status memory byte 7: supply indication (bit 7, read-only), the PIO-B and
// PIO-A flip-flops (bits 6 and 5; 0 switches the output on) and the
// conditional search settings (bits 4 to 0).
inline constexpr int kSwitchStatusAddress = 7;
inline constexpr uint8_t kSupplyBit = 0x80;
inline constexpr uint8_t kPioBBit = 0x40;
inline constexpr uint8_t kPioABit = 0x20;

struct TChipFaults {
    // Data pages whose reads fail.
    std::vector<int> UnreadablePages;
    bool UnreadableStatus = false;
    // The chip answers in this many more sessions, then leaves the bus; -1
    // for never.
    int VanishAfterSessions = -1;
    friend bool operator==(const TChipFaults&, const TChipFaults&) = default;
};

struct TChip {
    TRom Rom{};
    std::array<uint8_t, kDataSize> Data{};
    std::array<uint8_t, kStatusSize> Status{};
    // False once the chip has left the bus: the search passes it over and it
    // cannot be addressed.
    bool Present = true;
    TChipFaults Faults;

    uint8_t Family() const { return Rom[0]; }
    uint8_t SwitchStatus() const { return Status[kSwitchStatusAddress]; }
    friend bool operator==(const TChip&, const TChip&) = default;
};

struct TPortFaults {
    // The next K session starts fail.
    int FailSessionStarts = 0;
    // The next N block programming calls fail without touching the memory.
    int FailProgramBlocks = 0;
    // The driver's next save of the state file is cut off half way and the
    // process ends, as on a power loss.
    bool InterruptNextWrite = false;
    friend bool operator==(const TPortFaults&, const TPortFaults&) = default;
};

struct TPortState {
    std::vector<TChip> Chips;
    TPortFaults Faults;
    friend bool operator==(const TPortState&, const TPortState&) = default;
};

// A state file that cannot be read or does not hold a port.
class EPortStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A blank chip as it leaves the factory: data memory all 0xFF, status memory
// bytes 0 to 5 0xFF, byte 6 0x00 and byte 7 with both switches off and the
// supply bit as given.
TChip NewChip(uint8_t family, uint64_t serial, bool externalSupply = false);

// The chip with this ROM code, or null.
TChip* FindChip(TPortState& port, const TRom& rom);

std::string PortStateToJson(const TPortState& port);
// Throws EPortStateError saying what is wrong.
TPortState PortStateFromJson(const std::string& text);

// Throws EPortStateError when the file cannot be read or parsed.
TPortState LoadPortState(const std::filesystem::path& file);
// Replaces the file atomically; throws std::system_error when it cannot.
void SavePortState(const TPortState& port, const std::filesystem::path& file);

} // namespace ostrel::onewire_sim
