#include "platform/onewire/simulated_port.h"

#include "platform/onewire/interrupted_write.h"
#include "platform/onewire/port_setting.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace ostrel::onewire_sim {

namespace {
// The search position the driver keeps in the caller's state buffer: the
// current device and where the search goes on. It belongs to one session; a
// position left from another session is void.
struct TSearchPosition {
    uint32_t Magic = 0;
    TMSessionHandle Session = 0;
    int32_t Chip = -1;
    int32_t Resume = 0;
};
constexpr uint32_t kPositionMagic = 0x4F57534D; // "OWSM"

TSearchPosition ReadPosition(const void* state) {
    TSearchPosition position;
    std::memcpy(&position, state, sizeof position);
    return position;
}

bool BelongsTo(const TSearchPosition& position, TMSessionHandle session) {
    return position.Magic == kPositionMagic && position.Session == session;
}

void WritePosition(void* state, TMSessionHandle session, int chip, int resume) {
    TSearchPosition position{kPositionMagic, session, chip, resume};
    std::memcpy(state, &position, sizeof position);
}

bool Save(const TPortState& port, const std::filesystem::path& file) {
    if (port.Faults.InterruptNextWrite) {
        WriteFileInterrupted(file, PortStateToJson(port));
    }
    try {
        SavePortState(port, file);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A session start lets each vanishing chip count down; a chip whose count
// has run out leaves the bus.
void CountDownVanishingChips(TPortState& port) {
    for (TChip& chip : port.Chips) {
        if (!chip.Present || chip.Faults.VanishAfterSessions < 0) {
            continue;
        }
        if (chip.Faults.VanishAfterSessions == 0) {
            chip.Present = false;
            chip.Faults.VanishAfterSessions = -1;
        } else {
            --chip.Faults.VanishAfterSessions;
        }
    }
}
} // namespace

int16_t TSimulatedPort::ReadDefaultPort(int16_t* portNumber, int16_t* portType) const {
    if (portNumber == nullptr || portType == nullptr) {
        return TM_ERROR_BAD_ARGUMENT;
    }
    std::optional<TPortSetting> setting = ReadPortSetting();
    if (!setting) {
        return 0;
    }
    *portNumber = setting->PortNumber;
    *portType = setting->PortType;
    return 1;
}

TMSessionHandle TSimulatedPort::StartSession(int16_t portNumber, int16_t portType) {
    std::optional<TPortSetting> setting = ReadPortSetting();
    if (!setting || setting->PortNumber != portNumber || setting->PortType != portType) {
        return TM_ERROR_NO_PORT;
    }
    if (session_) {
        return 0;
    }
    TPortState port;
    try {
        port = LoadPortState(setting->StateFile);
    } catch (const EPortStateError&) {
        return TM_ERROR_NO_PORT;
    }
    const TPortState before = port;
    if (port.Faults.FailSessionStarts > 0) {
        --port.Faults.FailSessionStarts;
        Save(port, setting->StateFile);
        return 0;
    }
    CountDownVanishingChips(port);
    if (port != before && !Save(port, setting->StateFile)) {
        return 0;
    }
    lastHandle_ = lastHandle_ == INT32_MAX ? 1 : lastHandle_ + 1;
    session_ = TSession{lastHandle_, setting->StateFile, std::move(port)};
    return lastHandle_;
}

int16_t TSimulatedPort::Setup(TMSessionHandle session) const {
    return session_ && session_->Handle == session ? 1 : TM_ERROR_BAD_SESSION;
}

int16_t TSimulatedPort::First(TMSessionHandle session, void* state) {
    TSession* open = Find(session);
    if (open == nullptr || state == nullptr) {
        return open ? TM_ERROR_BAD_ARGUMENT : TM_ERROR_BAD_SESSION;
    }
    return Search(*open, state, 0);
}

int16_t TSimulatedPort::Next(TMSessionHandle session, void* state) {
    TSession* open = Find(session);
    if (open == nullptr || state == nullptr) {
        return open ? TM_ERROR_BAD_ARGUMENT : TM_ERROR_BAD_SESSION;
    }
    TSearchPosition position = ReadPosition(state);
    return Search(*open, state, BelongsTo(position, session) ? position.Resume : 0);
}

int16_t TSimulatedPort::Rom(TMSessionHandle session, void* state, int16_t* rom) {
    TSession* open = Find(session);
    if (open == nullptr) {
        return TM_ERROR_BAD_SESSION;
    }
    if (state == nullptr || rom == nullptr) {
        return TM_ERROR_BAD_ARGUMENT;
    }
    if (rom[0] == 0) {
        TChip* chip = Current(*open, state);
        if (chip == nullptr) {
            return TM_ERROR_NO_DEVICE;
        }
        std::copy(chip->Rom.begin(), chip->Rom.end(), rom);
        return 1;
    }
    TRom wanted{};
    for (size_t i = 0; i < wanted.size(); ++i) {
        wanted[i] = static_cast<uint8_t>(rom[i]);
    }
    TSearchPosition position = ReadPosition(state);
    int resume = BelongsTo(position, session) ? position.Resume : 0;
    const std::vector<TChip>& chips = open->Port.Chips;
    for (size_t i = 0; i < chips.size(); ++i) {
        if (chips[i].Present && chips[i].Rom == wanted) {
            WritePosition(state, session, static_cast<int>(i), resume);
            return 1;
        }
    }
    WritePosition(state, session, -1, resume);
    return 0;
}

int16_t TSimulatedPort::ReadPage(TMSessionHandle session, void* state, int16_t page,
                                 uint8_t* buffer, int16_t memory) {
    TSession* open = Find(session);
    if (open == nullptr) {
        return TM_ERROR_BAD_SESSION;
    }
    if (state == nullptr || buffer == nullptr) {
        return TM_ERROR_BAD_ARGUMENT;
    }
    TChip* chip = Current(*open, state);
    if (chip == nullptr) {
        return TM_ERROR_NO_DEVICE;
    }
    if (memory == TM_MEMORY_STATUS && page == 0) {
        if (chip->Faults.UnreadableStatus) {
            return TM_ERROR_READ_FAILED;
        }
        std::copy(chip->Status.begin(), chip->Status.end(), buffer);
        return kStatusSize;
    }
    if (memory != TM_MEMORY_DATA || page < 0 || page >= kPageCount) {
        return TM_ERROR_BAD_ARGUMENT;
    }
    if (std::ranges::find(chip->Faults.UnreadablePages, page) !=
        chip->Faults.UnreadablePages.end()) {
        return TM_ERROR_READ_FAILED;
    }
    std::copy_n(chip->Data.begin() + page * kPageSize, kPageSize, buffer);
    return kPageSize;
}

int16_t TSimulatedPort::ProgramBlock(TMSessionHandle session, void* state, const uint8_t* data,
                                     int16_t length, int16_t address) {
    TSession* open = Find(session);
    if (open == nullptr) {
        return TM_ERROR_BAD_SESSION;
    }
    if (state == nullptr || data == nullptr || length <= 0 || address < 0 ||
        address + length > kDataSize) {
        return TM_ERROR_BAD_ARGUMENT;
    }
    TChip* chip = Current(*open, state);
    if (chip == nullptr) {
        return TM_ERROR_NO_DEVICE;
    }
    const TPortState before = open->Port;
    if (open->Port.Faults.FailProgramBlocks > 0) {
        --open->Port.Faults.FailProgramBlocks;
        Commit(*open, before);
        return TM_ERROR_PROGRAM_FAILED;
    }
    bool verified = true;
    for (int i = 0; i < length; ++i) {
        uint8_t& stored = chip->Data[address + i];
        stored &= data[i];
        verified = verified && stored == data[i];
    }
    if (!Commit(*open, before)) {
        return TM_ERROR_STATE_NOT_SAVED;
    }
    return verified ? length : TM_ERROR_VERIFY_FAILED;
}

int16_t TSimulatedPort::ProgramByte(TMSessionHandle session, void* state, int16_t value,
                                    int16_t address, int16_t memory, int16_t* result) {
    TSession* open = Find(session);
    if (open == nullptr) {
        return TM_ERROR_BAD_SESSION;
    }
    bool inRange = (memory == TM_MEMORY_DATA && address >= 0 && address < kDataSize) ||
                   (memory == TM_MEMORY_STATUS && address >= 0 && address < kStatusSize);
    if (state == nullptr || result == nullptr || !inRange) {
        return TM_ERROR_BAD_ARGUMENT;
    }
    TChip* chip = Current(*open, state);
    if (chip == nullptr) {
        return TM_ERROR_NO_DEVICE;
    }
    const TPortState before = open->Port;
    uint8_t byte = static_cast<uint8_t>(value);
    uint8_t& stored = memory == TM_MEMORY_DATA ? chip->Data[address] : chip->Status[address];
    if (memory == TM_MEMORY_STATUS && address == kSwitchStatusAddress) {
        stored = static_cast<uint8_t>((stored & kSupplyBit) | (byte & ~kSupplyBit));
    } else if (!(memory == TM_MEMORY_STATUS && address == 6)) {
        stored &= byte;
    }
    int16_t now = stored;
    if (!Commit(*open, before)) {
        return TM_ERROR_STATE_NOT_SAVED;
    }
    *result = now;
    return now;
}

int16_t TSimulatedPort::EndSession(TMSessionHandle session) {
    if (Find(session) == nullptr) {
        return 0;
    }
    session_.reset();
    return 1;
}

TSimulatedPort::TSession* TSimulatedPort::Find(TMSessionHandle handle) {
    return session_ && session_->Handle == handle ? &*session_ : nullptr;
}

TChip* TSimulatedPort::Current(TSession& session, const void* state) {
    TSearchPosition position = ReadPosition(state);
    if (!BelongsTo(position, session.Handle) || position.Chip < 0 ||
        position.Chip >= static_cast<int>(session.Port.Chips.size())) {
        return nullptr;
    }
    TChip& chip = session.Port.Chips[position.Chip];
    return chip.Present ? &chip : nullptr;
}

int16_t TSimulatedPort::Search(TSession& session, void* state, int fromChip) {
    const std::vector<TChip>& chips = session.Port.Chips;
    const int count = static_cast<int>(chips.size());
    for (int i = std::max(fromChip, 0); i < count; ++i) {
        if (chips[i].Present) {
            WritePosition(state, session.Handle, i, i + 1);
            return 1;
        }
    }
    WritePosition(state, session.Handle, -1, count);
    return 0;
}

bool TSimulatedPort::Commit(TSession& session, const TPortState& before) {
    if (Save(session.Port, session.File)) {
        return true;
    }
    session.Port = before;
    return false;
}

TSimulatedPort& SimulatedPort() {
    static TSimulatedPort port;
    return port;
}

} // namespace ostrel::onewire_sim
