// TEPM_OneWireManager: the 1-Wire layer tied to the production data. Without
// asking anything it writes a board kind's identity record into the
// unidentified chips on the port and registers the boards of identified
// chips on the server, with each chip's ROM code as the board's unique
// identifier.
#pragma once

#include "identification/onewire/one_wire_manager.h"
#include "production/ostrel.h"

namespace ostrel {

class TEPM_OneWireManager : public TOneWireManager {
public:
    // Takes the kind's first open batch and the vendor code from the host's
    // options, then discovers the port once and makes the chain quiet.
    // Without a kind the manager is never ready to program. Throws
    // std::logic_error without a host client and EStatusError when the
    // host's store fails.
    TEPM_OneWireManager(IEPM_BoardKind* boardKind, TOstrel& controller);

    // Discovers the port anew.
    void Rescan();
    bool HasUnprogrammedDevice() const;
    // A chip on the port already carries this kind, batch and vendor.
    bool MatchesIdentity() const;
    bool ReadyToProgram() const;
    // Writes the identity record into the unidentified chips; true at once
    // when a chip already carries it.
    virtual bool ProgramDevices();
    bool CanRegister();
    ComPtr<IEPM_Board> FindRegisteredBoard(const std::string& romId) const;
    // True when no board was refused and at least one counts as registered.
    virtual bool RegisterBoards();

    TOstrel& Controller;
    bool DevicesFound = false;
    TOneWireChain Chain;
    ComPtr<IEPM_AssemblyBatch> Batch;
    ComPtr<IEPM_BoardKind> BoardKind;
    int32_t VendorId = -1;
    int32_t BatchId = -1;
};

} // namespace ostrel
