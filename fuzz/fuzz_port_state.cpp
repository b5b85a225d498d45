// The simulated 1-Wire port's state file reader on arbitrary text: a port,
// or EPortStateError; any other exception escaping is a bug. A port read is
// written and read again, and must come back the same.
#include "platform/onewire/port_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ostrel::onewire_sim;
    TPortState port;
    try {
        port = PortStateFromJson(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const EPortStateError&) {
        return 0;
    }
    if (PortStateFromJson(PortStateToJson(port)) != port) {
        std::abort();
    }
    return 0;
}
