// TOstrel: the production controller. One per process (OstrelInstance). It
// keeps the boards the station works on with the server's records about them,
// answers questions about the loaded production definitions, fills the
// definition grids, reads and writes boards and results on the server, builds
// a board's test programme and offers the definition maintenance commands.
#pragma once

#include "common/tree_grid.h"
#include "production/auto_manager_epm.h"
#include "production/korvid_libraries.h"
#include "production/test_summary.h"

#include <string>
#include <vector>

namespace ostrel {

template <class I> using TRecords = std::vector<ComPtr<I>>;

// The classes the station loads after signing in; boards and test results
// are fetched per board.
extern const char* const kProductionClasses;

// Object-type texts of the grids' hidden type column.
inline constexpr const char* kTypeBoardKind = "EPM_BoardKind";
inline constexpr const char* kTypeAssemblyBatch = "EPM_AssemblyBatch";
inline constexpr const char* kTypeTestStage = "EPM_TestStage";
inline constexpr const char* kTypeTestElement = "EPM_TestElement";
inline constexpr const char* kTypeTest = "EPM_Test";
inline constexpr const char* kTypeTestResult = "EPM_TestResult";

// Columns of the tests grid.
enum TTestsColumn : int {
    kTestsIndex = 0,
    kTestsDescription = 1,
    kTestsFunction = 2,
    kTestsResultName = 3,
    kTestsTester = 4,
    kTestsDate = 5,
    kTestsResult = 6,
    kTestsGUID = 7,
    kTestsType = 8,
};

// Columns of the boards grid; column 10 is the station's own.
enum TBoardsColumn : int {
    kBoardsUniqueID = 0,
    kBoardsBoardType = 1,
    kBoardsBatch = 2,
    kBoardsVendor = 3,
    kBoardsDescription = 4,
    kBoardsRegisteredBy = 5,
    kBoardsRegistrationDate = 6,
    kBoardsRegisteredBoardType = 7,
    kBoardsRegisteredBatch = 8,
    kBoardsRegisteredVendor = 9,
    kBoardsGUID = 11,
};

// The suffix of the main board's keys in the board configuration text.
inline constexpr const char* kMainBoardSuffix = "QL";

class TOstrel : public TAutoManager_EPM {
public:
    explicit TOstrel(TPortalCacheLibrary& library = TPortalCacheLibrary::Default(),
                     TKorvidLibraries& korvid = TKorvidLibraries::Default());

    // ---- fields ----
    // Stored by FetchBoardDetails' completion callback; cleared again as soon
    // as the caller has taken it.
    ComPtr<IEPM_BoardDetails> LastBoardDetails;
    // Message and success flag of the last direct server call.
    WideString LastServerMessage;
    bool LastCallSucceeded = false;
    // GUID of the first record created by the last AddRecords call.
    WideString LastAddedGUID;
    // Boards of the last scan: local records, GUID empty until matched.
    TRecords<IEPM_Board> ScannedBoards;
    // The server's boards whose UniqueID is among the scanned ones, and their
    // test results.
    TRecords<IEPM_Board> RegisteredBoards;
    TRecords<IEPM_TestResult> BoardResults;

    // ---- loading ----
    void LoadProductionData(int32_t mode);

    // ---- navigation over the loaded definitions ----
    void GetKindStages(IEPM_BoardKind* kind, TRecords<IEPM_TestStage>& stages);
    void GetStageElements(IEPM_TestStage* stage, TRecords<IEPM_TestElement>& elements);
    // Appends every stage's sorted elements, stage by stage.
    void GetKindElements(IEPM_BoardKind* kind, TRecords<IEPM_TestElement>& elements);
    ComPtr<IEPM_Test> GetElementTest(IEPM_TestElement* element);
    ComPtr<IEPM_Test> GetResultTest(IEPM_TestResult* result);
    ComPtr<IEPM_TestStage> GetElementStage(IEPM_TestElement* element);
    ComPtr<IEPM_BoardKind> GetElementBoardKind(IEPM_TestElement* element);
    ComPtr<IEPM_AssemblyBatch> GetBoardBatch(IEPM_Board* board);
    void GetTestInstructions(IEPM_Test* test, TRecords<IEPM_TestInstruction>& instructions);
    // The kind's open batches.
    void GetKindBatches(IEPM_BoardKind* kind, TRecords<IEPM_AssemblyBatch>& batches);
    bool KindRecordsResults(IEPM_BoardKind* kind);
    ComPtr<IEPM_Board> FindScannedBoardByUniqueID(const WideString& uniqueId);
    ComPtr<IEPM_Board> FindScannedBoardByGUID(const WideString& guid);
    ComPtr<IEPM_TestResult> FindBoardResult(const WideString& guid);
    void GetBoardTestResults(IEPM_Test* test, IEPM_Board* board,
                             TRecords<IEPM_TestResult>& results);
    ComPtr<IEPM_AssemblyBatch> FindBatchByNumber(int64_t number);
    ComPtr<IPRT_Attachment> FindAttachmentByName(const WideString& name);
    // Local path of the picture attachment "<name>.jpg"; empty when there is
    // none or it could not be downloaded.
    std::string GetAttachmentFile(const WideString& name);
    // Opens the record server's page of the record. A GUID that is not a
    // well-formed "{...}" GUID is not opened.
    void OpenRecordPage(const WideString& guid);
    // The base address that record GUIDs are appended to: the setting
    // "RecordPageBase" (server "Ostrel", section "General"), else the
    // signed-in portal's "/records/" address; empty when neither is known.
    std::string RecordPageBase();

    // ---- definition grids ----
    void FillBoardKindTree(ITreeGrid& grid);
    void FillKindBatches(ITreeGrid& grid, IEPM_BoardKind* kind);
    void FillInstructions(ITreeGrid& grid, IEPM_Test* test);
    void FillEquipment(ITreeGrid& grid, IEPM_Test* test);

    // ---- server queries ----
    // The registered boards and results of the unique identifiers, sent as
    // one comma text in which each identifier is quoted where it needs it.
    // None when not signed in or when the query fails.
    ComPtr<IEPM_BoardDetails> FetchBoardDetails(const std::vector<std::string>& uniqueIds);
    bool LoadRegisteredBoards();
    bool RegisterBoard(IEPM_Board* board);
    void LoadBoardResults(IEPM_Board* board);
    void FillWorkstationIdentity(IEPM_Board* board);
    void FillWorkstationIdentity(IEPM_TestResult* result);

    // ---- board scan ----
    // Rebuilds ScannedBoards from the board configuration that the first
    // board-chain device of the FPGA workspace gives: the main board, then
    // the plug-in boards of the positions that are not blank. False without
    // a workspace, without any board-chain device (the operator is told "No
    // Quendles Found") or without a device behind the entry.
    bool ReadBoardChain();
    // Appends a board to ScannedBoards unless uniqueId or classId is empty.
    // batchText is a hexadecimal batch number, shown as the batch's name
    // when it is not 0; the vendor text is not kept.
    void AddScannedBoard(const std::string& uniqueId, const std::string& classId,
                         const std::string& batchText, const std::string& vendorText);
    // A new board record for a scanned board; throws, naming the board,
    // when no portal cache library is there to make records.
    ComPtr<IEPM_Board> NewScannedBoard(const std::string& uniqueId);
    void FillScannedBoardsGrid(ITreeGrid& grid);
    // Copies the registered boards' data into the scanned boards and their
    // rows, matching unique identifiers exactly.
    void MergeRegisteredBoards(ITreeGrid& grid);

    // The FPGA workspace and device manager.
    TKorvidLibraries& Korvid() { return korvid_; }

    // ---- test programme, results and maintenance ----
    bool UpdateTestProgram(ITreeGrid& grid, IEPM_Board* board, bool flag, TColor& color,
                           std::string& text, TTestCounters& counters, IEPM_BoardKind* kind);
    void FillTestProgram(ITreeGrid& grid, IEPM_Board* board, IEPM_BoardKind* kind,
                         TTestCounters& counters);
    bool RecordTestResult(IEPM_Test* test, IEPM_Board* board, const WideString& result);
    void UpdateKindOwnership(IEPM_BoardKind* kind);
    void CloneTestStage(IEPM_TestStage* stage);
    // Asks, and changes nothing: what a copy of a test should hold is open.
    void CloneTest(IEPM_Test* test);

    // The GUID column of the row focused when the last programme refill
    // began.
    const std::string& FocusedRowGUID() const { return focusedRowGUID_; }

    // The host's sign-in state, as the portal cache reports it.
    bool IsSignedIn();

private:
    // The completion callback of the direct server calls: message and
    // success into the Last... fields.
    void StoreCallResult(const WideString& message, IPRT_Result* result);
    void RestoreFocus(ITreeGrid& grid);
    // Fills the row's kind columns (description, vendor) from the kind of
    // kindGUID; both empty without one.
    void SetKindColumns(ITreeGridRow& row, const WideString& kindGUID, int descriptionColumn,
                        int vendorColumn);

    TKorvidLibraries& korvid_;
    std::string focusedRowGUID_;
};

// The process-wide controller, created on the first call and freed when the
// library unloads.
TOstrel& OstrelInstance();

} // namespace ostrel
