#include "identification/onewire/one_wire_device.h"

#include "identification/identity_page_rules.h"
#include "identification/onewire/one_wire_manager.h"
#include "identification/onewire/one_wire_rom_id.h"
#include "identification/onewire/one_wire_session.h"

#include <algorithm>

namespace ostrel {

bool TOneWireDevice::ReadDevice(TOneWireManager& /*manager*/, TOneWireSession& /*session*/) {
    return false;
}

bool TOneWireDevice::ProgramPage(TOneWireManager& /*manager*/, TOneWireSession& /*session*/,
                                 int /*page*/) {
    return false;
}

bool TOneWireDevice::Select(TOneWireSession& session) {
    TRomWords rom = RomFromRomId(RomId);
    return session.Driver().Rom(session.Handle(), TmexState(), rom.data()) == 1;
}

bool TOneWireDevice::ZeroPage(TOneWireManager& manager) {
    int page = FirstDataPage(Pages);
    if (page < 0) {
        return false;
    }
    std::ranges::fill(Pages.Page(page), 0x00);
    TOneWireSession session = manager.OpenSession();
    if (!session.IsOpen()) {
        return false;
    }
    return session.Setup() && ProgramPage(manager, session, page);
}

uint8_t TOneWireDevice::StatusByte() const {
    return static_cast<uint8_t>(Vcc * 128 + PioB * 64 + PioA * 32 + Css4 * 16 + Css3 * 8 +
                                Css2 * 4 + Css1 * 2 + Css0);
}

void TOneWireDevice::SetStatusByte(uint8_t status) {
    Vcc = status >> 7 & 1;
    PioB = status >> 6 & 1;
    PioA = status >> 5 & 1;
    Css4 = status >> 4 & 1;
    Css3 = status >> 3 & 1;
    Css2 = status >> 2 & 1;
    Css1 = status >> 1 & 1;
    Css0 = status & 1;
}

} // namespace ostrel
