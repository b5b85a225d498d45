/*
 * Programs the one-wire identity devices on a board's chain for a board kind and registers boards
 * for them with the controller. The constructor takes the kind's first assembly batch and the
 * host's vendor code, then scans the chain. ProgramDevices rescans before every attempt and writes
 * nothing when a device already carries the kind's identity. RegisterBoards makes a board for each
 * device with a valid record, finding its kind and batch from the values stored on the device.
 */
#include "board_control/epm_one_wire_manager.h"

#include "common/ascii_text.h"
#include "common/services/services.h"
#include "common/vendor_code.h"
#include "identification/identity_page_rules.h"
#include "production/host_client.h"
#include "production/production_texts.h"
#include "production/record_access.h"

namespace ostrel {

TEPM_OneWireManager::TEPM_OneWireManager(IEPM_BoardKind* boardKind, TOstrel& controller)
    : Controller(controller), BoardKind(boardKind) {
    if (BoardKind) {
        TRecords<IEPM_AssemblyBatch> batches;
        Controller.GetKindBatches(BoardKind.Get(), batches);
        if (!batches.empty()) {
            // Only the kind's first batch is used. With none, Batch stays unset and ReadyToProgram
            // fails.
            Batch = batches.front();
        }
        // The host's vendor code is written onto the kind and then read back, so VendorId holds
        // what the kind stores.
        CheckStatus(BoardKind->SetVendorID(ReadVendorCode(RequireHostClient())));
        VendorId = Field(BoardKind, &IEPM_BoardKind::GetVendorID);
    }
    if (Batch) {
        BatchId = BatchNumberOfName(Utf8(Batch, &IEPM_AssemblyBatch::GetInstanceName));
    }
    Rescan();
    // Quiet is set only after the constructor's own scan has run.
    Chain.Quiet = true;
}

void TEPM_OneWireManager::Rescan() {
    Discover(Chain);
    // Refreshed on every rescan. An empty chain blocks both programming and registration.
    DevicesFound = Chain.Count() > 0;
}

bool TEPM_OneWireManager::HasUnprogrammedDevice() const {
    for (const auto& device : Chain.Devices) {
        if (!HasValidRecord(device->Pages)) {
            return true;
        }
    }
    return false;
}

bool TEPM_OneWireManager::MatchesIdentity() const {
    if (!BoardKind) {
        return false;
    }
    std::string kindName = Utf8(BoardKind, &IEPM_BoardKind::GetBoardKindName);
    for (const auto& device : Chain.Devices) {
        if (device->ClassId == kindName && device->VendorId == VendorId &&
            device->BatchId == BatchId) {
            return true;
        }
    }
    return false;
}

bool TEPM_OneWireManager::ReadyToProgram() const {
    // Needs at least one device without a valid record, and every identity part set, with VendorId
    // and BatchId other than -1.
    return DevicesFound && HasUnprogrammedDevice() && BoardKind && Batch && VendorId != -1 &&
           BatchId != -1;
}

bool TEPM_OneWireManager::ProgramDevices() {
    Rescan();
    if (!ReadyToProgram()) {
        return false;
    }
    // If any device already matches this kind, vendor and batch, this counts as success and
    // nothing is written, even if other devices still lack a record.
    if (MatchesIdentity()) {
        return true;
    }
    return Chain.Program(*this, Utf8(BoardKind, &IEPM_BoardKind::GetBoardKindName), BatchId,
                         VendorId);
}

bool TEPM_OneWireManager::CanRegister() {
    return Controller.IsSignedIn() && DevicesFound;
}

ComPtr<IEPM_Board> TEPM_OneWireManager::FindRegisteredBoard(const std::string& romId) const {
    WideString wanted = WideString::FromUtf8(romId);
    for (const auto& board : Controller.RegisteredBoards) {
        if (SameAsciiText(Text(board, &IEPM_Board::GetUniqueID), wanted)) {
            return board;
        }
    }
    return {};
}

bool TEPM_OneWireManager::RegisterBoards() {
    if (!CanRegister()) {
        return false;
    }
    int registered = 0;
    int failures = 0;
    for (const auto& device : Chain.Devices) {
        if (!HasValidRecord(device->Pages)) {
            continue;
        }
        // A device that is already registered counts toward success but creates no new board.
        if (FindRegisteredBoard(device->RomId)) {
            ++registered;
            continue;
        }
        ComPtr<IEPM_BoardKind> kind =
            Controller.FindBoardKindByName(WideString::FromUtf8(device->ClassId));
        ComPtr<IEPM_AssemblyBatch> batch = Controller.FindBatchByNumber(device->BatchId);
        // A device whose kind or batch the controller does not know is skipped. It counts as
        // neither registered nor failed.
        if (!kind || !batch) {
            continue;
        }
        ComPtr<IEPM_Board> board = Controller.NewBoard();
        if (!board) {
            continue;
        }
        CheckStatus(board->SetUniqueID(WideString::FromUtf8(device->RomId)));
        CheckStatus(board->SetBoardKindName(Text(kind, &IEPM_BoardKind::GetBoardKindName)));
        CheckStatus(board->SetBoardKindGUID(Text(kind, &IEPM_BoardKind::GetGUID)));
        CheckStatus(board->SetBoardBatchGUID(Text(batch, &IEPM_AssemblyBatch::GetGUID)));
        CheckStatus(board->SetBoardBatchName(Text(batch, &IEPM_AssemblyBatch::GetInstanceName)));
        if (Controller.RegisterBoard(board.Get())) {
            ++registered;
        } else {
            ++failures;
            OperatorMessages().ShowError("Failed To Register Board:" +
                                         Utf8(board, &IEPM_Board::GetUniqueID));
        }
    }
    // For example, three devices that all have unknown kinds give 0 registered, so this returns
    // false.
    return failures == 0 && registered > 0;
}

} // namespace ostrel
