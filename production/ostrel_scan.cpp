// The board scan over the FPGA workspace's board chain, and the boards grid.
#include "common/process_parameters.h"
#include "common/services/services.h"
#include "production/display_date.h"
#include "production/ostrel.h"
#include "production/production_texts.h"
#include "production/record_access.h"

#include <charconv>
#include <optional>

namespace ostrel {

namespace {

// Name of the device parameter whose text holds the board configuration as key-value pairs read by
// ProcessParameter.
const WideString kConfigurationName(u"QuendleConfiguration");

// The four values of one board in the configuration text, read by the suffix
// of their keys.
struct TConfiguredBoard {
    std::string UniqueId;
    std::string ClassId;
    std::string BatchId;
    std::string VendorId;

    // Only the unique and class ids are required; batch and vendor may be empty.
    bool Found() const { return !UniqueId.empty() && !ClassId.empty(); }
};

// Each key is the value name, an underscore and the suffix, so suffix "A" reads "UniqueId_A",
// "ClassId_A" and so on. A missing key gives an empty string.
TConfiguredBoard ReadConfiguredBoard(const std::string& configuration, const std::string& suffix) {
    auto value = [&](const char* key) {
        return ProcessParameter(configuration, key + ("_" + suffix)).value_or("");
    };
    return {value("UniqueId"), value("ClassId"), value("BatchId"), value("VendorId")};
}

// The whole text must parse as a decimal int: "12" gives 12, while "12a", "", "+3", an
// out-of-range value or a missing text give none.
std::optional<int> IntegerValue(const std::optional<std::string>& text) {
    int value = 0;
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const char* end = text->data() + text->size();
    auto [last, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || last != end) {
        return std::nullopt;
    }
    return value;
}

// The value is taken by copy so that upper-casing it leaves the caller's text alone; "Blank3" and
// "xblankx" both count as blank.
bool IsBlankPosition(std::string value) {
    for (char& c : value) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return value.find("BLANK") != std::string::npos;
}

// The device of the first board-chain entry of the first board that has
// one; entryFound tells whether there was such an entry at all.
ComPtr<IKorvidDevice> FirstBoardChainDevice(IKorvidWorkbench& workspace, bool& entryFound) {
    entryFound = false;
    int32_t boards = 0;
    CheckStatus(workspace.GetBoardCount(&boards), "GetBoardCount");
    for (int32_t i = 0; i < boards; ++i) {
        ComPtr<IKorvidBoard> board;
        CheckStatus(workspace.GetBoard(i, board.Out()), "GetBoard");
        int32_t entries = 0;
        CheckStatus(board->GetBoardChainCount(&entries), "GetBoardChainCount");
        if (entries < 1) {
            continue;
        }
        ComPtr<IKorvidChainEntry> entry;
        CheckStatus(board->GetBoardChainEntry(0, entry.Out()), "GetBoardChainEntry");
        entryFound = true;
        ComPtr<IKorvidDevice> device;
        CheckStatus(entry->GetDevice(device.Out()), "GetDevice");
        return device;
    }
    return {};
}

} // namespace

// ScannedBoards is cleared first, so every early return leaves it empty. The main board is added
// first, then the plug-ins named by PlugIn0 to PlugIn(N-1), where N is PlugInCount.
bool TOstrel::ReadBoardChain() {
    ScannedBoards.clear();
    ComPtr<IKorvidWorkbench> workspace = korvid_.Workspace();
    if (!workspace) {
        return false;
    }
    ComPtr<IKorvidChainScanner> scanner;
    CheckStatus(workspace->GetChainScanner(scanner.Out()), "GetChainScanner");
    RequirePointer(scanner.Get());
    CheckStatus(scanner->SetScanning(true), "SetScanning");

    bool entryFound = false;
    ComPtr<IKorvidDevice> device = FirstBoardChainDevice(*workspace, entryFound);
    // No chain entry at all is reported to the operator, while an entry without a device fails
    // without a message.
    if (!entryFound) {
        OperatorMessages().ShowError("No Quendles Found");
        return false;
    }
    if (!device) {
        return false;
    }

    TBusyScope busy(BusyCursor());
    WideString text;
    CheckStatus(device->GetParameterText(kConfigurationName, &text), "GetParameterText");
    std::string configuration = text.ToUtf8();
    TConfiguredBoard main = ReadConfiguredBoard(configuration, kMainBoardSuffix);
    // Returning true with an empty list means the device was read but held no main board; plug-ins
    // are then not read.
    if (!main.Found()) {
        return true;
    }
    AddScannedBoard(main.UniqueId, main.ClassId, main.BatchId, main.VendorId);
    // A missing or unparsable PlugInCount gives zero positions, and a negative one does too
    // because the loop does not run. Example: PlugInCount 3 with PlugIn1 set to "Blank" reads only
    // positions 0 and 2.
    std::optional<int> positions = IntegerValue(ProcessParameter(configuration, "PlugInCount"));
    for (int position = 0; position < positions.value_or(0); ++position) {
        std::optional<std::string> suffix =
            ProcessParameter(configuration, "PlugIn" + std::to_string(position));
        // A position without a value, or one whose value contains BLANK in any case, is skipped;
        // any other value is the suffix of that plug-in's keys.
        if (!suffix || IsBlankPosition(*suffix)) {
            continue;
        }
        TConfiguredBoard plugIn = ReadConfiguredBoard(configuration, *suffix);
        if (plugIn.Found()) {
            AddScannedBoard(plugIn.UniqueId, plugIn.ClassId, plugIn.BatchId, plugIn.VendorId);
        }
    }
    return true;
}

// Throws EStatusError with E_POINTER instead of returning null, so the exception passes through
// AddScannedBoard and ReadBoardChain to their caller.
ComPtr<IEPM_Board> TOstrel::NewScannedBoard(const std::string& uniqueId) {
    ComPtr<IEPM_Board> board = NewBoard();
    if (!board) {
        // Only the portal cache library makes records.
        throw EStatusError(E_POINTER, "no record for the board " + uniqueId +
                                          ": the portal cache library is not available");
    }
    return board;
}

void TOstrel::AddScannedBoard(const std::string& uniqueId, const std::string& classId,
                              const std::string& batchText, const std::string& /*vendorText*/) {
    // Boards without a unique or class id are dropped without a message.
    if (uniqueId.empty() || classId.empty()) {
        return;
    }
    // The batch text is read as hex. When BoardModelBatchNumber gives a non-zero number, its batch
    // name is shown; when it gives zero, the raw batch text is shown.
    auto batchNumber =
        BoardModelBatchNumber(classId, static_cast<int64_t>(HexTextValue(batchText)));
    std::string batchName = batchNumber != 0 ? BatchName(batchNumber) : batchText;
    // Only kind name, batch name and unique id are set here; GUID and kind GUID are taken from the
    // registered board in MergeRegisteredBoards.
    ComPtr<IEPM_Board> board = NewScannedBoard(uniqueId);
    CheckStatus(board->SetBoardKindName(WideString::FromUtf8(classId)));
    CheckStatus(board->SetBoardBatchName(WideString::FromUtf8(batchName)));
    CheckStatus(board->SetUniqueID(WideString::FromUtf8(uniqueId)));
    ScannedBoards.push_back(board);
}

void TOstrel::SetKindColumns(ITreeGridRow& row, const WideString& kindGUID, int descriptionColumn,
                             int vendorColumn) {
    ComPtr<IEPM_BoardKind> kind = FindBoardKindByGUID(kindGUID);
    // An unknown kind blanks both cells, so text from an earlier kind does not remain.
    row.SetText(descriptionColumn, kind ? Utf8(kind, &IEPM_BoardKind::GetDescription) : "");
    row.SetText(vendorColumn, kind ? VendorName(Field(kind, &IEPM_BoardKind::GetVendorID)) : "");
}

void TOstrel::FillScannedBoardsGrid(ITreeGrid& grid) {
    // Rows follow the order of ScannedBoards, one row per board.
    TGridUpdate update(grid);
    grid.Clear();
    for (auto& board : ScannedBoards) {
        ITreeGridRow* row = grid.AddRow();
        row->SetText(kBoardsGUID, Utf8(board, &IEPM_Board::GetGUID));
        row->SetText(kBoardsUniqueID, Utf8(board, &IEPM_Board::GetUniqueID));
        row->SetText(kBoardsBoardType, Utf8(board, &IEPM_Board::GetBoardKindName));
        row->SetText(kBoardsBatch, Utf8(board, &IEPM_Board::GetBoardBatchName));
        SetKindColumns(*row, Text(board, &IEPM_Board::GetBoardKindGUID), kBoardsDescription,
                       kBoardsVendor);
    }
}

// Each row's unique id leads to its scanned board, and then to every registered board with exactly
// the same unique id. The registered board's GUID and kind GUID go onto the scanned record, and
// the row takes the registration columns.
void TOstrel::MergeRegisteredBoards(ITreeGrid& grid) {
    TGridUpdate update(grid);
    for (int i = 0; i < grid.RowCount(); ++i) {
        ITreeGridRow* row = grid.Row(i);
        ComPtr<IEPM_Board> scanned =
            FindScannedBoardByUniqueID(WideString::FromUtf8(row->Text(kBoardsUniqueID)));
        if (!scanned) {
            continue;
        }
        for (auto& registered : RegisteredBoards) {
            if (Text(registered, &IEPM_Board::GetUniqueID) !=
                Text(scanned, &IEPM_Board::GetUniqueID)) {
                continue;
            }
            CheckStatus(scanned->SetGUID(Text(registered, &IEPM_Board::GetGUID)));
            WideString kindGUID = Text(registered, &IEPM_Board::GetBoardKindGUID);
            CheckStatus(scanned->SetBoardKindGUID(kindGUID));

            // The row is written before the empty fields are filled below, so values taken from
            // the registered board show up only when the grid is filled again.
            row->SetText(kBoardsUniqueID, Utf8(scanned, &IEPM_Board::GetUniqueID));
            row->SetText(kBoardsBoardType, Utf8(scanned, &IEPM_Board::GetBoardKindName));
            row->SetText(kBoardsBatch, Utf8(scanned, &IEPM_Board::GetBoardBatchName));
            row->SetText(kBoardsGUID, Utf8(scanned, &IEPM_Board::GetGUID));
            // An empty operator name leaves the registered-by cell as it was.
            if (std::string name = Utf8(registered, &IEPM_Board::GetOperatorName); !name.empty()) {
                row->SetText(kBoardsRegisteredBy, name);
            }
            row->SetText(kBoardsRegistrationDate,
                         DisplayDateTime(Field(registered, &IEPM_Board::GetLastModifiedDate)));
            row->SetText(kBoardsRegisteredBoardType,
                         Utf8(registered, &IEPM_Board::GetBoardKindName));
            row->SetText(kBoardsRegisteredBatch, Utf8(registered, &IEPM_Board::GetBoardBatchName));
            // The description is taken from the registered kind, and its vendor goes into the
            // registered vendor column, not the scanned one.
            SetKindColumns(*row, kindGUID, kBoardsDescription, kBoardsRegisteredVendor);

            using TGetter = HResult (IEPM_Board::*)(WideString*);
            using TSetter = HResult (IEPM_Board::*)(const WideString&);
            // Getter and setter pairs of the text fields where the scanned value wins, and the
            // registered value is taken only when the scanned one is empty.
            static constexpr std::pair<TGetter, TSetter> kTakenWhenEmpty[] = {
                {&IEPM_Board::GetBoardKindName, &IEPM_Board::SetBoardKindName},
                {&IEPM_Board::GetBoardInstanceName, &IEPM_Board::SetBoardInstanceName},
                {&IEPM_Board::GetBoardBatchGUID, &IEPM_Board::SetBoardBatchGUID},
                {&IEPM_Board::GetBoardBatchName, &IEPM_Board::SetBoardBatchName},
            };
            for (auto [get, set] : kTakenWhenEmpty) {
                if (Text(scanned, get).Empty()) {
                    CheckStatus((scanned.Get()->*set)(Text(registered, get)));
                }
            }
        }
    }
}

} // namespace ostrel
