// The exported driver functions: each hands its call to the process-wide
// simulated port and keeps every exception inside the library.
#include "api/onewire/tmex.h"
#include "platform/onewire/simulated_port.h"

namespace {
using ostrel::onewire_sim::SimulatedPort;

template <class Result, class Body> Result Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return TM_ERROR_INTERNAL;
    }
}
} // namespace

extern "C" {

int16_t TMReadDefaultPort(int16_t* portNumber, int16_t* portType) {
    return Guarded<int16_t>([&] { return SimulatedPort().ReadDefaultPort(portNumber, portType); });
}

TMSessionHandle TMExtendedStartSession(int16_t portNumber, int16_t portType, void* /*reserved*/) {
    return Guarded<TMSessionHandle>(
        [&] { return SimulatedPort().StartSession(portNumber, portType); });
}

int16_t TMSetup(TMSessionHandle session) {
    return Guarded<int16_t>([&] { return SimulatedPort().Setup(session); });
}

int16_t TMFirst(TMSessionHandle session, void* state) {
    return Guarded<int16_t>([&] { return SimulatedPort().First(session, state); });
}

int16_t TMNext(TMSessionHandle session, void* state) {
    return Guarded<int16_t>([&] { return SimulatedPort().Next(session, state); });
}

int16_t TMRom(TMSessionHandle session, void* state, int16_t* rom) {
    return Guarded<int16_t>([&] { return SimulatedPort().Rom(session, state, rom); });
}

int16_t TMExtendedReadPage(TMSessionHandle session, void* state, int16_t page, uint8_t* buffer,
                           int16_t memory) {
    return Guarded<int16_t>(
        [&] { return SimulatedPort().ReadPage(session, state, page, buffer, memory); });
}

int16_t TMProgramBlock(TMSessionHandle session, void* state, uint8_t* buffer, int16_t length,
                       int16_t address, uint8_t* /*programMode*/) {
    return Guarded<int16_t>(
        [&] { return SimulatedPort().ProgramBlock(session, state, buffer, length, address); });
}

int16_t TMProgramByte(TMSessionHandle session, void* state, int16_t value, int16_t address,
                      int16_t memory, int16_t* result, int16_t /*reserved*/) {
    return Guarded<int16_t>([&] {
        return SimulatedPort().ProgramByte(session, state, value, address, memory, result);
    });
}

int16_t TMEndSession(TMSessionHandle session) {
    return Guarded<int16_t>([&] { return SimulatedPort().EndSession(session); });
}

} // extern "C"
