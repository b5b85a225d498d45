/*
 * Carries out one test element of a board's programme, choosing the work by the element's kind. It
 * downloads files to devices found by name on the workbench's board, hard and soft chains. It
 * programs and registers boards over 1-Wire through a TEPM_OneWireManager, and it starts or reads
 * a test on the board chain's device. Files come from the server's attachments through the portal.
 * Device lookups walk every workbench board and each of its chain entries.
 */
#include "board_control/test_element_manager.h"

#include "common/ascii_text.h"
#include "common/process_parameters.h"
#include "common/services/services.h"
#include "loaders/loader_selection.h"
#include "production/host_client.h"
#include "production/korvid_notification.h"
#include "production/production_texts.h"
#include "production/record_access.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace ostrel {

namespace {

using namespace std::chrono_literals;

constexpr char kCR = '\r';

ComPtr<IKorvidDevice> EntryDevice(IKorvidChainEntry& entry) {
    ComPtr<IKorvidDevice> device;
    CheckStatus(entry.GetDevice(device.Out()), "GetDevice");
    return device;
}

WideString Designator(IKorvidDevice& device) {
    WideString designator;
    CheckStatus(device.GetDesignator(&designator), "GetDesignator");
    return designator;
}

// Only the last extension counts: "image.bin.gz" is not taken as a .bin file.
bool HasBinExtension(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    return SameAsciiText(WideString::FromUtf8(extension), WideString(u".bin"));
}

using TTextGetter = HResult (IEPM_TestElement::*)(WideString*);

// The element's fields of one chain, and the chain's name in messages.
struct TChainFields {
    TTextGetter Device;
    TTextGetter Filename;
    const char* Name;
};

constexpr TChainFields kBoardChain{&IEPM_TestElement::GetDownloadDevice_Board,
                                   &IEPM_TestElement::GetDownloadFilename_Board, "board"};
constexpr TChainFields kHardChain{&IEPM_TestElement::GetDownloadDevice_Hard,
                                  &IEPM_TestElement::GetDownloadFilename_Hard, "hard"};
constexpr TChainFields kSoftChain{&IEPM_TestElement::GetDownloadDevice_Soft,
                                  &IEPM_TestElement::GetDownloadFilename_Soft, "soft"};

const TChainFields& Fields(TTestElementManager::TChain chain) {
    using enum TTestElementManager::TChain;
    // Any chain other than Board or Hard selects the soft chain's fields.
    return chain == Board ? kBoardChain : chain == Hard ? kHardChain : kSoftChain;
}

int32_t ChainCount(IKorvidBoard& board, TTestElementManager::TChain chain) {
    using enum TTestElementManager::TChain;
    int32_t count = 0;
    // Any chain other than Hard or Soft reads the board chain.
    HResult status = chain == Hard   ? board.GetHardChainCount(&count)
                     : chain == Soft ? board.GetSoftChainCount(&count)
                                     : board.GetBoardChainCount(&count);
    CheckStatus(status, "chain count");
    return count;
}

ComPtr<IKorvidChainEntry> ChainEntry(IKorvidBoard& board, TTestElementManager::TChain chain,
                                     int32_t index) {
    using enum TTestElementManager::TChain;
    ComPtr<IKorvidChainEntry> entry;
    HResult status = chain == Hard   ? board.GetHardChainEntry(index, entry.Out())
                     : chain == Soft ? board.GetSoftChainEntry(index, entry.Out())
                                     : board.GetBoardChainEntry(index, entry.Out());
    CheckStatus(status, "chain entry");
    // A successful status without an entry is still rejected by RequirePointer.
    RequirePointer(entry.Get());
    return entry;
}

} // namespace

TTestElementManager::TTestElementManager(IEPM_TestElement* element, TOstrel& controller)
    : TTestElementManager(element, controller, nullptr) {
    // Only 1-Wire programming and registration elements get a 1-Wire manager. Its constructor
    // discovers the port, so other elements never touch it.
    TestElementKind kind = Field(element_, &IEPM_TestElement::GetKind);
    if (kind == TestElementKind::eTestElement_OneWireProg ||
        kind == TestElementKind::eTestElement_BoardRegistration) {
        oneWire_ = std::make_unique<TEPM_OneWireManager>(
            controller_.GetElementBoardKind(element_.Get()).Get(), controller_);
    }
}

TTestElementManager::TTestElementManager(IEPM_TestElement* element, TOstrel& controller,
                                         std::unique_ptr<TEPM_OneWireManager> oneWire)
    : controller_(controller), element_(element), oneWire_(std::move(oneWire)) {
    // The element is required; the delegating constructor reads its kind only after this check has
    // run.
    RequirePointer(element);
}

TTestElementManager::~TTestElementManager() = default;

bool TTestElementManager::Execute() {
    using enum TestElementKind;
    switch (Field(element_, &IEPM_TestElement::GetKind)) {
    case eTestElement_Download:
    // A manual test element runs the same download as a Download element.
    case eTestElement_ManualTest:
        return Download();
    case eTestElement_OneWireProg: {
        bool programmed = false;
        // Programming is tried up to kOneWireProgramCalls times and stops at the first success;
        // without a manager it fails at once.
        for (int call = 0; oneWire_ && call < kOneWireProgramCalls && !programmed; ++call) {
            programmed = oneWire_->ProgramDevices();
        }
        return programmed;
    }
    case eTestElement_BoardRegistration:
        return oneWire_ && oneWire_->RegisterBoards();
    case eTestElement_TestInitiation:
        return RunTestInitiation();
    case eTestElement_RecordTestResults:
        return ReadRecordedResult();
    }
    // A kind not listed above fails.
    return false;
}

bool TTestElementManager::RunTestInitiation() {
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidDevice> device;
    if (!FindBoardDevice(board, device)) {
        return false;
    }
    bool started = false;
    // The device's started flag is the element's result.
    CheckStatus(device->InitiateTest(&started), "InitiateTest");
    return started;
}

bool TTestElementManager::ReadRecordedResult() {
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidDevice> device;
    if (!FindBoardDevice(board, device)) {
        return false;
    }
    int32_t result = 0;
    CheckStatus(
        device->ReadTestResult(Field(element_, &IEPM_TestElement::GetTestIdentifier), &result),
        "ReadTestResult");
    // Only a reported result of 1 passes; 0, the value left when nothing is written, fails.
    return result == 1;
}

bool TTestElementManager::IsNamed(TChain chain) {
    return !Text(element_, Fields(chain).Device).Empty();
}
bool TTestElementManager::IsBoardDeviceNamed() {
    return IsNamed(TChain::Board);
}
bool TTestElementManager::IsHardDeviceNamed() {
    return IsNamed(TChain::Hard);
}
bool TTestElementManager::IsSoftDeviceNamed() {
    return IsNamed(TChain::Soft);
}

ComPtr<IPRT_Attachment> TTestElementManager::Attachment(TChain chain) {
    return controller_.FindAttachmentByName(Text(element_, Fields(chain).Filename));
}
ComPtr<IPRT_Attachment> TTestElementManager::GetBoardAttachment() {
    return Attachment(TChain::Board);
}
ComPtr<IPRT_Attachment> TTestElementManager::GetHardAttachment() {
    return Attachment(TChain::Hard);
}
ComPtr<IPRT_Attachment> TTestElementManager::GetSoftAttachment() {
    return Attachment(TChain::Soft);
}

bool TTestElementManager::FindDevice(TChain chain, ComPtr<IKorvidBoard>& board,
                                     ComPtr<IKorvidDevice>& device) {
    // Both outputs are reset first, so a false return never leaves an earlier board or device
    // behind.
    board = nullptr;
    device = nullptr;
    ComPtr<IKorvidWorkbench> workspace = controller_.Korvid().Workspace();
    if (!workspace) {
        return false;
    }
    WideString name = Text(element_, Fields(chain).Device);
    int32_t boards = 0;
    CheckStatus(workspace->GetBoardCount(&boards), "GetBoardCount");
    for (int32_t i = 0; i < boards; ++i) {
        ComPtr<IKorvidBoard> candidate;
        CheckStatus(workspace->GetBoard(i, candidate.Out()), "GetBoard");
        ComPtr<IKorvidDevice> controller;
        CheckStatus(candidate->GetController(controller.Out()), "GetController");
        // A board without a controller device is skipped together with all its chains.
        if (!controller) {
            continue;
        }
        int32_t entries = ChainCount(*candidate, chain);
        for (int32_t j = 0; j < entries; ++j) {
            ComPtr<IKorvidChainEntry> entry = ChainEntry(*candidate, chain, j);
            WideString entryName;
            CheckStatus(entry->GetEntryName(&entryName), "GetEntryName");
            // The first entry whose name matches the element's device field ends the search,
            // across boards in workbench order.
            if (SameAsciiText(entryName, name)) {
                // An entry without a device ends the search all the same: the
                // named position is empty.
                device = EntryDevice(*entry);
                board = candidate;
                return device != nullptr;
            }
        }
    }
    return false;
}

bool TTestElementManager::FindBoardDevice(ComPtr<IKorvidBoard>& board,
                                          ComPtr<IKorvidDevice>& device) {
    return FindDevice(TChain::Board, board, device);
}
bool TTestElementManager::FindHardDevice(ComPtr<IKorvidBoard>& board,
                                         ComPtr<IKorvidDevice>& device) {
    return FindDevice(TChain::Hard, board, device);
}
bool TTestElementManager::FindSoftDevice(ComPtr<IKorvidBoard>& board,
                                         ComPtr<IKorvidDevice>& device) {
    return FindDevice(TChain::Soft, board, device);
}

bool TTestElementManager::HasDevice(TChain chain, int32_t firstBoard) {
    ComPtr<IKorvidWorkbench> workspace = controller_.Korvid().Workspace();
    if (!workspace) {
        return false;
    }
    WideString expected = Text(element_, Fields(chain).Device);
    int32_t boards = 0;
    CheckStatus(workspace->GetBoardCount(&boards), "GetBoardCount");
    // Unlike FindDevice, entries are matched by their device's designator rather than the entry
    // name, and boards without a controller are searched too.
    for (int32_t i = firstBoard; i < boards; ++i) {
        ComPtr<IKorvidBoard> board;
        CheckStatus(workspace->GetBoard(i, board.Out()), "GetBoard");
        int32_t entries = ChainCount(*board, chain);
        for (int32_t j = 0; j < entries; ++j) {
            ComPtr<IKorvidChainEntry> entry = ChainEntry(*board, chain, j);
            // Each entry's device may be renamed to the expected designator before the comparison,
            // so a device of the same type counts as found.
            AlignDeviceName(expected, entry.Get());
            ComPtr<IKorvidDevice> device = EntryDevice(*entry);
            if (device && SameAsciiText(Designator(*device), expected)) {
                return true;
            }
        }
    }
    return false;
}

bool TTestElementManager::HasBoardDevice() {
    return HasDevice(TChain::Board, /*firstBoard=*/0);
}

bool TTestElementManager::HasHardDevice() {
    // The hard chain belongs to the board under test, which follows the
    // programming board: the search starts at the second board.
    return HasDevice(TChain::Hard, /*firstBoard=*/1);
}

bool TTestElementManager::HasSoftDevice() {
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidDevice> device;
    return FindSoftDevice(board, device);
}

bool TTestElementManager::AlignDeviceName(const WideString& expected, IKorvidChainEntry* entry) {
    RequirePointer(entry);
    ComPtr<IKorvidDevice> device = EntryDevice(*entry);
    if (!device) {
        return false;
    }
    WideString current = Designator(*device);
    // Nothing is renamed when the names already agree, or when the device manager does not give
    // both the same device code.
    if (SameAsciiText(current, expected) || !SameDeviceType(current, expected)) {
        return false;
    }
    CheckStatus(entry->SetDesignator(expected), "SetDesignator");
    // Without a host client the entry is renamed without notifying anyone.
    if (IClient* client = HostClient()) {
        ComPtr<INotification> notification =
            MakeNotification<TKorvidNotification>(kKorvidDesignatorAligned);
        CheckStatus(client->BroadcastNotification(notification.Get()), "BroadcastNotification");
    }
    return true;
}

bool TTestElementManager::SameDeviceType(const WideString& first, const WideString& second) {
    ComPtr<IKorvidDeviceManager> manager = controller_.Korvid().DeviceManager();
    if (!manager) {
        return false;
    }
    ComPtr<IKorvidDeviceInformation> firstType;
    ComPtr<IKorvidDeviceInformation> secondType;
    CheckStatus(manager->FindDeviceInformation(first, firstType.Out()), "FindDeviceInformation");
    CheckStatus(manager->FindDeviceInformation(second, secondType.Out()), "FindDeviceInformation");
    // A name the device manager does not know makes the types differ.
    if (!firstType || !secondType) {
        return false;
    }
    int32_t firstCode = 0;
    int32_t secondCode = 0;
    CheckStatus(firstType->GetDeviceCode(&firstCode), "GetDeviceCode");
    CheckStatus(secondType->GetDeviceCode(&secondCode), "GetDeviceCode");
    return firstCode == secondCode;
}

void TTestElementManager::RefreshChains() {
    ComPtr<IKorvidWorkbench> workspace = controller_.Korvid().Workspace();
    ComPtr<IKorvidChainScanner> scanner;
    if (workspace) {
        CheckStatus(workspace->GetChainScanner(scanner.Out()), "GetChainScanner");
    }
    // Waits three seconds, stops scanning, waits half a second and starts scanning again, then
    // handles pending events. The waits happen even without a scanner.
    Clock().Wait(3000ms);
    if (scanner) {
        CheckStatus(scanner->SetScanning(false), "SetScanning");
    }
    Clock().Wait(500ms);
    if (scanner) {
        CheckStatus(scanner->SetScanning(true), "SetScanning");
    }
    EventLoop().ProcessPendingEvents();
}

bool TTestElementManager::CanDownload() {
    // A named hard device must be present; the soft device is checked only when no hard device is
    // named.
    if (IsHardDeviceNamed()) {
        if (!HasHardDevice()) {
            return false;
        }
    } else if (IsSoftDeviceNamed() && !HasSoftDevice()) {
        return false;
    }
    auto hasFile = [&](TChain chain) {
        return IsNamed(chain) && !Text(element_, Fields(chain).Filename).Empty();
    };
    // A download also needs a named hard or soft chain with a file name; a board-chain file alone
    // does not count.
    return hasFile(TChain::Hard) || hasFile(TChain::Soft);
}

TTestElementManager::TChainDownload TTestElementManager::PrepareChain(TChain chain,
                                                                      IPRT_Attachment* attachment) {
    const TChainFields& fields = Fields(chain);
    TChainDownload download;
    // A chain without a device name needs nothing: its download stays empty and carries no
    // message.
    if (Text(element_, fields.Device).Empty()) {
        return download;
    }
    std::string fileName = Utf8(element_, fields.Filename);
    if (!attachment) {
        download.Message = "Unable to locate Attachement on server for : " + fileName;
        return download;
    }
    WideString path;
    // Without a portal the path stays empty, and the check below reports the download as failed.
    if (ComPtr<IPortalAccess> portal = controller_.Portal()) {
        CheckStatus(portal->DownloadAttachment(attachment, &path), "DownloadAttachment");
    }
    download.File = path.ToUtf8();
    if (download.File.empty()) {
        download.Message = "Unable to download file from server: " + fileName;
        return download;
    }
    // The device check may rename a device and tell every module so: it runs
    // only once there is a file to program.
    bool present =
        chain == TChain::Soft || (chain == TChain::Board ? HasBoardDevice() : HasHardDevice());
    if (!present) {
        download.Message = "Could not find device " + Utf8(element_, fields.Device) + " on the " +
                           fields.Name + " chain.";
    }
    return download;
}

bool TTestElementManager::Download() {
    // The chains are rescanned before the attachments are fetched and the devices checked.
    RefreshChains();
    ComPtr<IPRT_Attachment> boardAttachment = GetBoardAttachment();
    ComPtr<IPRT_Attachment> hardAttachment = GetHardAttachment();
    ComPtr<IPRT_Attachment> softAttachment = GetSoftAttachment();

    TChainDownload board = PrepareChain(TChain::Board, boardAttachment.Get());
    TChainDownload hard = PrepareChain(TChain::Hard, hardAttachment.Get());
    TChainDownload soft = PrepareChain(TChain::Soft, softAttachment.Get());
    // Two carriage returns separate the chains' messages within one error dialog.
    const std::string gap = {kCR, kCR};
    // A board message is shown together with the hard and soft messages, and a hard message with
    // the soft one. The first chain with a message ends the download before anything is
    // programmed.
    if (!board.Message.empty()) {
        OperatorMessages().ShowError(board.Message + gap + hard.Message + gap + soft.Message);
        return false;
    }
    if (!hard.Message.empty()) {
        OperatorMessages().ShowError(hard.Message + gap + soft.Message);
        return false;
    }
    if (!soft.Message.empty()) {
        OperatorMessages().ShowError(soft.Message);
        return false;
    }

    bool result = false;
    ComPtr<IKorvidBoard> target;
    ComPtr<IKorvidDevice> device;
    // The board chain is programmed with an empty address at the location the element's board
    // location field gives.
    if (IsBoardDeviceNamed() && FindBoardDevice(target, device)) {
        CheckStatus(device->ProgramFile(
                        WideString(), WideString::FromUtf8(board.File),
                        Text(element_, &IEPM_TestElement::GetDownloadLocation_Board), &result),
                    "ProgramFile");
    }
    // A board-chain download that succeeded leaves the hard chain alone: the
    // attempts run only while the result is false.
    if (IsHardDeviceNamed() && FindHardDevice(target, device)) {
        // A .bin file is written to InternalFlash at address 0x0; any other file gets an empty
        // address and location.
        bool bin = HasBinExtension(hard.File);
        WideString location(bin ? u"InternalFlash" : u"");
        WideString address(bin ? u"0x0" : u"");
        // At most kHardChainAttempts attempts are made, each followed by a chain rescan, and they
        // stop at the first success.
        for (int attempt = 0; !result && attempt < kHardChainAttempts; ++attempt) {
            CheckStatus(
                device->ProgramFile(address, WideString::FromUtf8(hard.File), location, &result),
                "ProgramFile");
            RefreshChains();
        }
    }
    if (IsSoftDeviceNamed()) {
        bool softResult = false;
        if (FindSoftDevice(target, device)) {
            softResult = DownloadSoft(soft.File, target.Get(), device.Get());
        } else {
            // A missing soft device is told here, since PrepareChain does not check the soft
            // chain.
            OperatorMessages().ShowError("Could not find device " +
                                         Utf8(element_, kSoftChain.Device) + " on the soft chain.");
        }
        // An element that names only a soft device succeeds with it.
        bool hardOrBoard = IsBoardDeviceNamed() || IsHardDeviceNamed();
        // For example, a board success with a soft failure gives false, while a soft-only element
        // that succeeds gives true.
        result = hardOrBoard ? result && softResult : softResult;
    }
    return result;
}

bool TTestElementManager::DownloadSoft(const std::string& file, IKorvidBoard* board,
                                       IKorvidDevice* device) {
    // With flash write set, the firmware goes through a host process, and true is returned whether
    // or not a host client ran it.
    if (Field(element_, &IEPM_TestElement::GetDownloadFlashWrite)) {
        std::vector<std::pair<std::string, std::string>> parameters;
        if (board) {
            WideString portId;
            CheckStatus(board->GetPortID(&portId), "GetPortID");
            // When a board is given, its port id goes before the file name in the parameter text.
            parameters.emplace_back("PortID", portId.ToUtf8());
        }
        parameters.emplace_back("FileName", file);
        WideString text = WideString::FromUtf8(ProcessParameters(parameters));
        if (IClient* client = HostClient()) {
            // The length passed is twice the character count, which is the text's size in two-byte
            // units.
            CheckStatus(client->RunProcess(WideString(u"Morlix:ProgramFirmware"), text,
                                           static_cast<int32_t>(text.Length() * 2), 0),
                        "Morlix:ProgramFirmware");
        }
        return true;
    }
    // The address is parsed as hexadecimal text from the element's soft address field.
    auto address = static_cast<uint32_t>(
        HexTextValue(Utf8(element_, &IEPM_TestElement::GetDownloadAddress_Soft)));
    if (!device) {
        return false;
    }
    std::error_code error;
    uintmax_t fileSize = std::filesystem::file_size(file, error);
    // The buffer holds at least kMinimumImageCells cells, or the file's size when that is larger;
    // a size that cannot be read counts as zero.
    std::vector<uint32_t> buffer(std::max<uintmax_t>(kMinimumImageCells, error ? 0 : fileSize), 0);
    // The busy cursor lasts until the function returns.
    TBusyScope busy(BusyCursor());
    ComPtr<IKorvidMemory> memory;
    CheckStatus(device->GetMemoryAccess(memory.Out()), "GetMemoryAccess");
    RequirePointer(memory.Get());
    uint32_t size = 0;
    uint32_t errorCount = 0;
    // LoadProgrammingFile fills the buffer and sets the size that WriteMemory writes at the
    // address.
    LoadProgrammingFile(file, buffer, size, errorCount);
    CheckStatus(memory->WriteMemory(buffer.data(), address, size), "WriteMemory");
    // With the reset field set, the device is reset and started again after the write.
    if (Field(element_, &IEPM_TestElement::GetDownloadReset)) {
        CheckStatus(device->ResetDevice(), "ResetDevice");
        CheckStatus(device->StartDevice(), "StartDevice");
    }
    return true;
}

} // namespace ostrel
