// TProductionTestForm: the test station, the view of the production-test
// document ("EPM Test Station"). It holds the layout of the station with its
// controls, grids and the boards and tests frames, and takes the host
// notifications the document passes on. The plug-in hands it the host's
// client, the production controller and the document it belongs to. Its
// frames tell it through IProductionTestView when their focus changes.
#pragma once

#include <QWidget>
#include <memory>

// moc cannot parse the standard library's concepts that the interface
// headers bring in, and needs nothing from them.
#ifndef Q_MOC_RUN
#include "board_control/run_station.h"
#include "common/com/com_ptr.h"
#include "records/epm_records.h"
#include "station/clock_timer.h"
#include "station/production_test_view.h"
#endif

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace ostrel {

class IClient;
class INotification;
class IServerDocument;
class TBandedTreeGrid;
class TOneWireManager;
class TOstrel;
class TPictureBox;
class TProductionBoardsFrame;
class TProductionTestsFrame;
class TRecordFlowPicture;

class TProductionTestForm : public QWidget, public IProductionTestView, public IRunStation {
    Q_OBJECT
public:
    // No reference is taken: the plug-in keeps the three while the form is
    // in use. A null client is a station without a host.
    TProductionTestForm(IClient* client, TOstrel& controller, IServerDocument* document,
                        QWidget* owner = nullptr);
    ~TProductionTestForm() override;

    IClient* Client() const { return client_; }
    TOstrel& Controller() const { return controller_; }
    IServerDocument* Document() const { return document_; }

    // A code-6 system notification reseeds the random number generator.
    // After signing in the controls are refreshed and the board kinds
    // shown; after signing out the controls are refreshed and every grid
    // and the board picture cleared.
    void ReceiveNotification(INotification* notification);

    // The form's life is its owner's, not its references'.
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Builds the focused board's test programme; without a focused board
    // the tests grid is cleared.
    HResult RefreshTestProgram() override;
    // Shows the focused test's instructions and equipment; without a
    // focused test both grids are cleared.
    HResult RefreshTestDetails() override;

    static constexpr std::chrono::milliseconds kLoadCacheInterval{400};
    static constexpr std::chrono::milliseconds kScannedBarcodeInterval{1000};
    // What the barcode edit shows after a scan was taken.
    static constexpr const char* kScanPrompt = "Click here and scan Unique-ID...";
    // The result texts recorded for a test.
    static constexpr const char* kResultPass = "Pass";
    static constexpr const char* kResultFail = "Fail";

    // Polls the cache until production data with board kinds is loaded.
    const TClockTimer& Timer_LoadCache() const { return loadCache_; }
    // Fires one second after the barcode edit last changed by a scan.
    const TClockTimer& Timer_ScannedBarcode() const { return scannedBarcode_; }

    // The records the form works on: the focused board; the current board
    // kind (the focused board's, else the one focused in "Board Types");
    // the current batch (the focused board's, else the one focused in the
    // batches grid).
    ComPtr<IEPM_Board> FocusedBoard() override;
    ComPtr<IEPM_BoardKind> CurrentBoardKind();
    ComPtr<IEPM_AssemblyBatch> CurrentBatch();

    // Sets every control from the sign-in state and the selections, then
    // repaints what is waiting to be painted.
    void RefreshControls() override;
    // Records the result ("Pass" or "Fail") of the test for the focused
    // board. Once the server took it, either the board's results are loaded
    // again and its programme rebuilt (confirm), or the focused row is marked
    // "Passed" or "Failed" (a run's marks, until the next rebuild); then the
    // focus moves to the next element. A refused result is told, marks
    // nothing and leaves the focus. The controls are refreshed in any case.
    void RecordResult(const WideString& result, IEPM_Test* test, bool confirm);

    TProductionBoardsFrame* BoardsFrame() const { return boardsFrame_; }
    TProductionTestsFrame* TestsFrame() const { return testsFrame_; }
    // The pop-up menus of the "Board Type", "Test" and "Test Stage" links.
    QMenu* BoardKindMenu() const { return boardKindMenu_; }
    QMenu* TestMenu() const { return testMenu_; }
    QMenu* TestStageMenu() const { return testStageMenu_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildLeftColumn();
    QWidget* BuildLinksPanel();
    QWidget* BuildRightPart();
    QWidget* BuildBoardsPanel();
    QWidget* BuildTestsPanel();
    QWidget* BuildTestInfoPanel();
    QMenu* AttachMenu(const QString& linkName, const QString& menuName, const QString& editItem);
    void ConnectHandlers();
    // Runs one step of the operator's; a failure it raises is shown, and the
    // controls are refreshed afterwards in either case. A step asked for
    // while another runs is not started.
    template <class Body> void RunStep(Body&& body);
    // Writes a progress text into the status label and paints it at once.
    void ShowProgress(const QString& text);
    void ClearAll();

    // Refreshes the controls, starts Timer_LoadCache and shows the board
    // kinds when signed in.
    void OnShown();
    void OnLoadCacheTick();
    void OnReloadObjects();
    void OnScanQuendles();
    void OnScanOneWire();
    void OnRegisterBoard();
    // Opens the board identification dialog; when it read devices on the
    // adapter, the direct 1-Wire scan follows.
    void OnRunBoardIdentification();
    // Records the result for the focused test and confirms it with the
    // server.
    void OnAddResult(const char* result);
    // Downloads the focused element's programming files onto the board.
    void OnProgramDevice();
    // Runs the automatic elements of the focused programme on the board.
    void OnRunAutomaticSteps();
    void OnBarcodeClick();
    void OnBarcodeChange();
    void OnBarcodeReturn();
    void OnScannedBarcodeTick();
    void OnBoardKindsClick();
    void OnEquipmentClick();
    void OnLinkClick(const QString& linkName);
    void OnMenuShown(QMenu* menu);
    void OnMenuEdit(QMenu* menu);

    void SelectBoardKind(IEPM_BoardKind* kind);
    void BuildProgramme(IEPM_BoardKind* kind, IEPM_Board* board) override;
    // The automatic run's hold on the form: the board row of the unique
    // identifier, progress texts and the 1-Wire rescan that clears the
    // boards grid, repaints and scans the adapter into it.
    void FocusBoard(const WideString& uniqueId) override;
    void ShowStatus(const std::string& text) override;
    void RescanOneWire() override;
    // Loads the picture of the named record into the board picture; a name
    // without a picture file, or a file that is no picture, clears it.
    void ShowPicture(const WideString& name);
    // The GUID behind a link label; empty when its record does not exist.
    WideString LinkGUID(const QString& linkName);
    bool CanEditDefinitions();

    IClient* client_;
    TOstrel& controller_;
    IServerDocument* document_;
    std::unique_ptr<TOneWireManager> oneWire_;
    TClockTimer loadCache_;
    TClockTimer scannedBarcode_;
    // False only while the form itself writes into the barcode edit.
    bool scanFlag_ = true;
    // True while production data is being reloaded.
    bool reloading_ = false;
    bool stepRunning_ = false;
    TRecordFlowPicture* recordFlow_ = nullptr;
    TBandedTreeGrid* boardKindsGrid_ = nullptr;
    TBandedTreeGrid* batchesGrid_ = nullptr;
    TBandedTreeGrid* instructionsGrid_ = nullptr;
    TBandedTreeGrid* equipmentGrid_ = nullptr;
    TPictureBox* boardImage_ = nullptr;
    QLabel* connectionStatus_ = nullptr;
    QLabel* testsCaption_ = nullptr;
    QLabel* testSummary_ = nullptr;
    QLabel* batchesCaption_ = nullptr;
    QLabel* downloadHard_ = nullptr;
    QLabel* downloadSoft_ = nullptr;
    QLineEdit* barcode_ = nullptr;
    QPushButton* reload_ = nullptr;
    QPushButton* identification_ = nullptr;
    QPushButton* scanQuendles_ = nullptr;
    QPushButton* scanOneWire_ = nullptr;
    QPushButton* runAutomatic_ = nullptr;
    QPushButton* registerBoard_ = nullptr;
    QPushButton* addPass_ = nullptr;
    QPushButton* addFail_ = nullptr;
    QPushButton* programDevice_ = nullptr;
    TProductionBoardsFrame* boardsFrame_ = nullptr;
    TProductionTestsFrame* testsFrame_ = nullptr;
    QTabBar* testInfoTabs_ = nullptr;
    QStackedWidget* testInfoPages_ = nullptr;
    QMenu* boardKindMenu_ = nullptr;
    QMenu* testMenu_ = nullptr;
    QMenu* testStageMenu_ = nullptr;
};

} // namespace ostrel
