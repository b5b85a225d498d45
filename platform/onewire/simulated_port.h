// The simulated adapter behind the driver API: one port, process-wide, whose
// chips live in the state file the default-port setting names. A session
// loads the file when it starts and saves it after every change, so chips
// keep their programmed bits between runs and a crash loses at most the
// change under way.
#pragma once

#include "api/onewire/tmex.h"
#include "platform/onewire/port_state.h"

#include <filesystem>
#include <optional>

namespace ostrel::onewire_sim {

class TSimulatedPort {
public:
    int16_t ReadDefaultPort(int16_t* portNumber, int16_t* portType) const;
    TMSessionHandle StartSession(int16_t portNumber, int16_t portType);
    int16_t Setup(TMSessionHandle session) const;
    int16_t First(TMSessionHandle session, void* state);
    // Without a search under way, starts one.
    int16_t Next(TMSessionHandle session, void* state);
    int16_t Rom(TMSessionHandle session, void* state, int16_t* rom);
    int16_t ReadPage(TMSessionHandle session, void* state, int16_t page, uint8_t* buffer,
                     int16_t memory);
    int16_t ProgramBlock(TMSessionHandle session, void* state, const uint8_t* data, int16_t length,
                         int16_t address);
    int16_t ProgramByte(TMSessionHandle session, void* state, int16_t value, int16_t address,
                        int16_t memory, int16_t* result);
    int16_t EndSession(TMSessionHandle session);

private:
    struct TSession {
        TMSessionHandle Handle = 0;
        std::filesystem::path File;
        TPortState Port;
    };

    TSession* Find(TMSessionHandle handle);
    // The current device named by the search position in state, when it is
    // still on the bus.
    TChip* Current(TSession& session, const void* state);
    int16_t Search(TSession& session, void* state, int fromChip);
    // Saves the session's port; on failure puts before back and says false.
    bool Commit(TSession& session, const TPortState& before);

    std::optional<TSession> session_;
    TMSessionHandle lastHandle_ = 0;
};

TSimulatedPort& SimulatedPort();

} // namespace ostrel::onewire_sim
