#include "production/test_element_manager.h"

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

int32_t ChainCount(IKorvidBoard& board, bool hard, bool soft) {
    int32_t count = 0;
    HResult status = hard   ? board.GetHardChainCount(&count)
                     : soft ? board.GetSoftChainCount(&count)
                            : board.GetBoardChainCount(&count);
    CheckStatus(status, "chain count");
    return count;
}

ComPtr<IKorvidChainEntry> ChainEntry(IKorvidBoard& board, bool hard, bool soft, int32_t index) {
    ComPtr<IKorvidChainEntry> entry;
    HResult status = hard   ? board.GetHardChainEntry(index, entry.Out())
                     : soft ? board.GetSoftChainEntry(index, entry.Out())
                            : board.GetBoardChainEntry(index, entry.Out());
    CheckStatus(status, "chain entry");
    RequirePointer(entry.Get());
    return entry;
}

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

bool HasBinExtension(const std::string& file) {
    std::string extension = std::filesystem::path(file).extension().string();
    return SameTextIgnoringCase(WideString::FromUtf8(extension), WideString(u".bin"));
}

} // namespace

TTestElementManager::TTestElementManager(IEPM_TestElement* element, TOstrel& controller)
    : TTestElementManager(element, controller, nullptr) {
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
    RequirePointer(element);
}

TTestElementManager::~TTestElementManager() = default;

bool TTestElementManager::Execute() {
    using enum TestElementKind;
    switch (Field(element_, &IEPM_TestElement::GetKind)) {
    case eTestElement_Download:
    case eTestElement_ManualTest:
        return Download();
    case eTestElement_OneWireProg: {
        bool programmed = false;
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
    return false;
}

bool TTestElementManager::RunTestInitiation() {
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidDevice> device;
    if (!FindBoardDevice(board, device)) {
        return false;
    }
    bool started = false;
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
    return result == 1;
}

bool TTestElementManager::IsBoardDeviceNamed() {
    return !Text(element_, &IEPM_TestElement::GetDownloadDevice_Board).Empty();
}
bool TTestElementManager::IsHardDeviceNamed() {
    return !Text(element_, &IEPM_TestElement::GetDownloadDevice_Hard).Empty();
}
bool TTestElementManager::IsSoftDeviceNamed() {
    return !Text(element_, &IEPM_TestElement::GetDownloadDevice_Soft).Empty();
}

ComPtr<IPRT_Attachment> TTestElementManager::GetBoardAttachment() {
    return controller_.FindAttachmentByName(
        Text(element_, &IEPM_TestElement::GetDownloadFilename_Board));
}
ComPtr<IPRT_Attachment> TTestElementManager::GetHardAttachment() {
    return controller_.FindAttachmentByName(
        Text(element_, &IEPM_TestElement::GetDownloadFilename_Hard));
}
ComPtr<IPRT_Attachment> TTestElementManager::GetSoftAttachment() {
    return controller_.FindAttachmentByName(
        Text(element_, &IEPM_TestElement::GetDownloadFilename_Soft));
}

bool TTestElementManager::FindDevice(TChain chain, const WideString& name,
                                     ComPtr<IKorvidBoard>& board, ComPtr<IKorvidDevice>& device) {
    board = nullptr;
    device = nullptr;
    ComPtr<IKorvidWorkbench> workspace = controller_.Korvid().Workspace();
    if (!workspace) {
        return false;
    }
    bool hard = chain == TChain::Hard;
    bool soft = chain == TChain::Soft;
    int32_t boards = 0;
    CheckStatus(workspace->GetBoardCount(&boards), "GetBoardCount");
    for (int32_t i = 0; i < boards; ++i) {
        ComPtr<IKorvidBoard> candidate;
        CheckStatus(workspace->GetBoard(i, candidate.Out()), "GetBoard");
        ComPtr<IKorvidDevice> controller;
        CheckStatus(candidate->GetController(controller.Out()), "GetController");
        if (!controller) {
            continue;
        }
        int32_t entries = ChainCount(*candidate, hard, soft);
        for (int32_t j = 0; j < entries; ++j) {
            ComPtr<IKorvidChainEntry> entry = ChainEntry(*candidate, hard, soft, j);
            WideString entryName;
            CheckStatus(entry->GetEntryName(&entryName), "GetEntryName");
            if (SameTextIgnoringCase(entryName, name)) {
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
    return FindDevice(TChain::Board, Text(element_, &IEPM_TestElement::GetDownloadDevice_Board),
                      board, device);
}
bool TTestElementManager::FindHardDevice(ComPtr<IKorvidBoard>& board,
                                         ComPtr<IKorvidDevice>& device) {
    return FindDevice(TChain::Hard, Text(element_, &IEPM_TestElement::GetDownloadDevice_Hard),
                      board, device);
}
bool TTestElementManager::FindSoftDevice(ComPtr<IKorvidBoard>& board,
                                         ComPtr<IKorvidDevice>& device) {
    return FindDevice(TChain::Soft, Text(element_, &IEPM_TestElement::GetDownloadDevice_Soft),
                      board, device);
}

bool TTestElementManager::HasDevice(TChain chain, const WideString& expected, int32_t firstBoard) {
    ComPtr<IKorvidWorkbench> workspace = controller_.Korvid().Workspace();
    if (!workspace) {
        return false;
    }
    bool hard = chain == TChain::Hard;
    int32_t boards = 0;
    CheckStatus(workspace->GetBoardCount(&boards), "GetBoardCount");
    for (int32_t i = firstBoard; i < boards; ++i) {
        ComPtr<IKorvidBoard> board;
        CheckStatus(workspace->GetBoard(i, board.Out()), "GetBoard");
        int32_t entries = ChainCount(*board, hard, /*soft=*/false);
        for (int32_t j = 0; j < entries; ++j) {
            ComPtr<IKorvidChainEntry> entry = ChainEntry(*board, hard, /*soft=*/false, j);
            AlignDeviceName(expected, entry.Get());
            ComPtr<IKorvidDevice> device = EntryDevice(*entry);
            if (device && SameTextIgnoringCase(Designator(*device), expected)) {
                return true;
            }
        }
    }
    return false;
}

bool TTestElementManager::HasBoardDevice() {
    return HasDevice(TChain::Board, Text(element_, &IEPM_TestElement::GetDownloadDevice_Board),
                     /*firstBoard=*/0);
}

bool TTestElementManager::HasHardDevice() {
    // The hard chain belongs to the board under test, which follows the
    // programming board: the search starts at the second board.
    return HasDevice(TChain::Hard, Text(element_, &IEPM_TestElement::GetDownloadDevice_Hard),
                     /*firstBoard=*/1);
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
    if (SameTextIgnoringCase(current, expected) || !SameDeviceType(current, expected)) {
        return false;
    }
    CheckStatus(entry->SetDesignator(expected), "SetDesignator");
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
    if (IsHardDeviceNamed()) {
        if (!HasHardDevice()) {
            return false;
        }
    } else if (IsSoftDeviceNamed() && !HasSoftDevice()) {
        return false;
    }
    return (IsHardDeviceNamed() &&
            !Text(element_, &IEPM_TestElement::GetDownloadFilename_Hard).Empty()) ||
           (IsSoftDeviceNamed() &&
            !Text(element_, &IEPM_TestElement::GetDownloadFilename_Soft).Empty());
}

std::string TTestElementManager::PrepareDownload(const WideString& fileName,
                                                 IPRT_Attachment* attachment, std::string& file) {
    if (!attachment) {
        return "Unable to locate Attachement on server for : " + fileName.ToUtf8();
    }
    ComPtr<IPortalAccess> portal = controller_.Portal();
    WideString path;
    if (portal) {
        CheckStatus(portal->DownloadAttachment(attachment, &path), "DownloadAttachment");
    }
    file = path.ToUtf8();
    if (file.empty()) {
        return "Unable to download file from server: " + fileName.ToUtf8();
    }
    return {};
}

bool TTestElementManager::Download() {
    RefreshChains();
    ComPtr<IPRT_Attachment> boardAttachment = GetBoardAttachment();
    ComPtr<IPRT_Attachment> hardAttachment = GetHardAttachment();
    ComPtr<IPRT_Attachment> softAttachment = GetSoftAttachment();

    std::string boardFile;
    std::string hardFile;
    std::string softFile;
    std::string boardMessage;
    std::string hardMessage;
    std::string softMessage;
    if (IsBoardDeviceNamed()) {
        boardMessage = PrepareDownload(Text(element_, &IEPM_TestElement::GetDownloadFilename_Board),
                                       boardAttachment.Get(), boardFile);
        if (boardMessage.empty() && !HasBoardDevice()) {
            boardMessage = "Could not find device " +
                           Utf8(element_, &IEPM_TestElement::GetDownloadDevice_Board) +
                           " on the board chain.";
        }
    }
    if (IsHardDeviceNamed()) {
        hardMessage = PrepareDownload(Text(element_, &IEPM_TestElement::GetDownloadFilename_Hard),
                                      hardAttachment.Get(), hardFile);
        if (hardMessage.empty() && !HasHardDevice()) {
            hardMessage = "Could not find device " +
                          Utf8(element_, &IEPM_TestElement::GetDownloadDevice_Hard) +
                          " on the hard chain.";
        }
    }
    if (IsSoftDeviceNamed()) {
        softMessage = PrepareDownload(Text(element_, &IEPM_TestElement::GetDownloadFilename_Soft),
                                      softAttachment.Get(), softFile);
    }
    const std::string gap = {kCR, kCR};
    if (!boardMessage.empty()) {
        OperatorMessages().ShowError(boardMessage + gap + hardMessage + gap + softMessage);
        return false;
    }
    if (!hardMessage.empty()) {
        OperatorMessages().ShowError(hardMessage + gap + softMessage);
        return false;
    }
    if (!softMessage.empty()) {
        OperatorMessages().ShowError(softMessage);
        return false;
    }

    bool result = false;
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidDevice> device;
    if (IsBoardDeviceNamed() && FindBoardDevice(board, device)) {
        CheckStatus(device->ProgramFile(
                        WideString(), WideString::FromUtf8(boardFile),
                        Text(element_, &IEPM_TestElement::GetDownloadLocation_Board), &result),
                    "ProgramFile");
    }
    // A board-chain download that succeeded leaves the hard chain alone: the
    // attempts run only while the result is false.
    if (IsHardDeviceNamed() && FindHardDevice(board, device)) {
        bool bin = HasBinExtension(hardFile);
        WideString location(bin ? u"InternalFlash" : u"");
        WideString address(bin ? u"0x0" : u"");
        for (int attempt = 0; !result && attempt < kHardChainAttempts; ++attempt) {
            CheckStatus(
                device->ProgramFile(address, WideString::FromUtf8(hardFile), location, &result),
                "ProgramFile");
            RefreshChains();
        }
    }
    if (IsSoftDeviceNamed()) {
        if (FindSoftDevice(board, device)) {
            DownloadSoft(softFile, board.Get(), device.Get());
        } else {
            OperatorMessages().ShowError("Could not find device " +
                                         Utf8(element_, &IEPM_TestElement::GetDownloadDevice_Soft) +
                                         " on the soft chain.");
        }
    }
    return result;
}

bool TTestElementManager::DownloadSoft(const std::string& file, IKorvidBoard* board,
                                       IKorvidDevice* device) {
    if (Field(element_, &IEPM_TestElement::GetDownloadFlashWrite)) {
        std::vector<std::pair<std::string, std::string>> parameters;
        if (board) {
            WideString portId;
            CheckStatus(board->GetPortID(&portId), "GetPortID");
            parameters.emplace_back("PortID", portId.ToUtf8());
        }
        parameters.emplace_back("FileName", file);
        WideString text = WideString::FromUtf8(ProcessParameters(parameters));
        if (IClient* client = HostClient()) {
            CheckStatus(client->RunProcess(WideString(u"Morlix:ProgramFirmware"), text,
                                           static_cast<int32_t>(text.Length() * 2), 0),
                        "Morlix:ProgramFirmware");
        }
        return true;
    }
    auto address = static_cast<uint32_t>(
        HexTextValue(Utf8(element_, &IEPM_TestElement::GetDownloadAddress_Soft)));
    if (!device) {
        return false;
    }
    std::error_code error;
    uintmax_t fileSize = std::filesystem::file_size(file, error);
    std::vector<uint32_t> buffer(std::max<uintmax_t>(kMinimumImageCells, error ? 0 : fileSize), 0);
    TBusyScope busy(BusyCursor());
    ComPtr<IKorvidMemory> memory;
    CheckStatus(device->GetMemoryAccess(memory.Out()), "GetMemoryAccess");
    RequirePointer(memory.Get());
    uint32_t size = 0;
    uint32_t errorCount = 0;
    LoadProgrammingFile(file, buffer, size, errorCount);
    CheckStatus(memory->WriteMemory(buffer.data(), address, size), "WriteMemory");
    if (Field(element_, &IEPM_TestElement::GetDownloadReset)) {
        CheckStatus(device->ResetDevice(), "ResetDevice");
        CheckStatus(device->StartDevice(), "StartDevice");
    }
    return true;
}

} // namespace ostrel
