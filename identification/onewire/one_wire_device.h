// One device on a 1-Wire port and the image the station keeps of it: its ROM
// code, the identity record decoded from its memory, the four data pages and
// the bits of its switch status byte. The kinds differ in what they can read
// and program; addressing and scratching are common to all.
#pragma once

#include "identification/identity_pages.h"

#include <cstdint>
#include <string>

namespace ostrel {

class TOneWireManager;
class TOneWireSession;

class TOneWireDevice {
public:
    virtual ~TOneWireDevice() = default;

    // Reads the status byte and the data pages inside session and decodes
    // the identity record. The base reads nothing and says false.
    virtual bool ReadDevice(TOneWireManager& manager, TOneWireSession& session);
    // Programs the image of page into the chip inside session. The base
    // programs nothing and says false.
    virtual bool ProgramPage(TOneWireManager& manager, TOneWireSession& session, int page);
    // Addresses this device by its RomId; true when the driver found it.
    virtual bool Select(TOneWireSession& session);
    // Scratches the first data page to zero in its own session on the
    // manager's port; false when there is no data page or the page did not
    // program.
    virtual bool ZeroPage(TOneWireManager& manager);

    // Byte 7 of the status memory formed from the bits below.
    uint8_t StatusByte() const;
    void SetStatusByte(uint8_t status);

    std::string RomId;
    uint8_t Kind = 0;
    std::string ClassId;
    int32_t BatchId = -1;
    int32_t VendorId = -1;
    TIdentityPages Pages;
    int Vcc = 0;
    int PioB = 0;
    int PioA = 0;
    int Css4 = 0;
    int Css3 = 0;
    int Css2 = 0;
    int Css1 = 0;
    int Css0 = 0;
    // The status bits above were read from the chip. Only then is the
    // status byte written back: the chip's other bits are not known
    // otherwise, and a chip of another family has a status memory of its own.
    bool StatusRead = false;

protected:
    explicit TOneWireDevice(uint8_t kind) : Kind(kind) {}
};

// A device of a family the station does not use: listed, never read or
// programmed.
class TOneWireDevice_Unknown : public TOneWireDevice {
public:
    static constexpr uint8_t kKind = 0;
    TOneWireDevice_Unknown() : TOneWireDevice(kKind) {}
};

} // namespace ostrel
