#include "station/production_test_form.h"

#include "api/host/client.h"
#include "api/host/notification.h"
#include "board_control/one_wire_chain_scan.h"
#include "board_control/production_run.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "identification/onewire/one_wire_manager.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/form_widgets.h"
#include "station/grid_view.h"
#include "station/handler_guard.h"
#include "station/one_wire_programming_form.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"
#include "station/production_view_steps.h"
#include "station/qt_text.h"
#include "station/record_flow_picture.h"
#include "station/station_colors.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <cstdlib>
#include <random>

namespace ostrel {

namespace {
constexpr int kLeftColumnWidth = 327;
// A scan that follows the prompt text is read from this character on, at
// most this many characters.
constexpr int kScanPromptLength = 32;
constexpr int kScanLength = 255;

const char* const kLinkNames[] = {"Label_OpenBatch",     "Label_OpenBoardKind",   "Label_OpenBoard",
                                  "Label_OpenTestStage", "Label_OpenTestElement", "Label_OpenTest",
                                  "Label_OpenTestResult"};

template <class ICode> bool CodeOf(INotification* notification, int32_t& code) {
    ComPtr<ICode> coded;
    notification->QueryInterface(ICode::IID, coded.OutVoid());
    return coded && Succeeded(coded->GetCode(&code));
}

template <class P, class I>
WideString GuidOrEmpty(const P& record, HResult (I::*getter)(WideString*)) {
    return record ? Text(record, getter) : WideString();
}

// The GUID cell of a grid's focused row; for a child row of the board kinds
// grid, the GUID of its parent kind row.
WideString FocusedGuid(TBandedTreeGrid& grid, int column, bool topRow = false) {
    ITreeGridRow* row = grid.FocusedRow();
    while (topRow && row != nullptr && row->Parent() != nullptr) {
        row = row->Parent();
    }
    return row != nullptr ? WideString::FromUtf8(row->Text(column)) : WideString();
}

// Whether a key press ends a scanned line: carriage return or line feed.
bool IsLineEnd(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.text() == "\r" ||
           key.text() == "\n";
}
} // namespace

TProductionTestForm::TProductionTestForm(IClient* client, TOstrel& controller,
                                         IServerDocument* document, QWidget* owner)
    : QWidget(owner), client_(client), controller_(controller), document_(document),
      oneWire_(std::make_unique<TOneWireManager>()),
      loadCache_(kLoadCacheInterval, [this] { OnLoadCacheTick(); }),
      scannedBarcode_(kScannedBarcodeInterval, [this] { OnScannedBarcodeTick(); }) {
    setObjectName("TProductionTestForm");
    setWindowTitle("EPM Test Station");
    resize(1482, 1028);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("Splitter_Main");
    splitter->addWidget(BuildLeftColumn());
    splitter->addWidget(BuildRightPart());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kLeftColumnWidth, width() - kLeftColumnWidth});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(splitter);
    ConnectHandlers();
}

TProductionTestForm::~TProductionTestForm() {
    // The grids go after this destructor has run; what they signal while
    // they go must not reach this form.
    for (TBandedTreeGrid* grid : {boardKindsGrid_, equipmentGrid_}) {
        grid->View()->disconnect(this);
    }
    barcode_->disconnect(this);
}

void TProductionTestForm::ConnectHandlers() {
    connect(addPass_, &QPushButton::clicked, this, [this] { OnAddResult(kResultPass); });
    connect(addFail_, &QPushButton::clicked, this, [this] { OnAddResult(kResultFail); });
    connect(programDevice_, &QPushButton::clicked, this, [this] { OnProgramDevice(); });
    connect(runAutomatic_, &QPushButton::clicked, this, [this] { OnRunAutomaticSteps(); });
    connect(reload_, &QPushButton::clicked, this, [this] { OnReloadObjects(); });
    connect(scanQuendles_, &QPushButton::clicked, this, [this] { OnScanQuendles(); });
    connect(scanOneWire_, &QPushButton::clicked, this, [this] { OnScanOneWire(); });
    connect(registerBoard_, &QPushButton::clicked, this, [this] { OnRegisterBoard(); });
    connect(identification_, &QPushButton::clicked, this, [this] { OnRunBoardIdentification(); });
    connect(barcode_, &QLineEdit::textChanged, this, [this] { OnBarcodeChange(); });
    barcode_->installEventFilter(this);
    connect(boardKindsGrid_->View(), &TGridView::Clicked, this, [this] { OnBoardKindsClick(); });
    connect(equipmentGrid_->View(), &TGridView::Clicked, this, [this] { OnEquipmentClick(); });
    for (const char* name : kLinkNames) {
        recordFlow_->Link(name)->installEventFilter(this);
    }
    for (QMenu* menu : {boardKindMenu_, testMenu_, testStageMenu_}) {
        QLabel* link = qobject_cast<QLabel*>(menu->parent());
        QString linkName = link->objectName();
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnMenuShown(menu); });
        connect(menu->actions()[0], &QAction::triggered, this,
                [this, linkName] { OnLinkClick(linkName); });
        connect(menu->actions()[1], &QAction::triggered, this, [this, menu] { OnMenuEdit(menu); });
    }
}

template <class Body> void TProductionTestForm::RunStep(Body&& body) {
    RunOperatorStep(stepRunning_, body, [this] { RefreshControls(); });
}

void TProductionTestForm::ShowProgress(const QString& text) {
    ostrel::ShowProgress(*connectionStatus_, text);
}

ComPtr<IEPM_Board> TProductionTestForm::FocusedBoard() {
    return boardsFrame_->FocusedBoard();
}

ComPtr<IEPM_BoardKind> TProductionTestForm::CurrentBoardKind() {
    if (ComPtr<IEPM_Board> board = FocusedBoard()) {
        WideString kindGuid = Text(board, &IEPM_Board::GetBoardKindGUID);
        if (!kindGuid.Empty()) {
            return controller_.FindBoardKindByGUID(kindGuid);
        }
    }
    WideString guid = FocusedGuid(*boardKindsGrid_, 2, /*topRow=*/true);
    return guid.Empty() ? ComPtr<IEPM_BoardKind>() : controller_.FindBoardKindByGUID(guid);
}

ComPtr<IEPM_AssemblyBatch> TProductionTestForm::CurrentBatch() {
    if (ComPtr<IEPM_Board> board = FocusedBoard()) {
        if (ComPtr<IEPM_AssemblyBatch> batch = controller_.GetBoardBatch(board.Get())) {
            return batch;
        }
    }
    WideString guid = FocusedGuid(*batchesGrid_, 2);
    return guid.Empty() ? ComPtr<IEPM_AssemblyBatch>() : controller_.FindAssemblyBatchByGUID(guid);
}

void TProductionTestForm::RefreshControls() {
    scanQuendles_->setEnabled(true);
    scanOneWire_->setEnabled(true);
    identification_->setEnabled(true);
    bool signedIn = ShowSignInState(client_, *connectionStatus_);

    ComPtr<IEPM_Board> board = FocusedBoard();
    bool boardRegistered = board && !Text(board, &IEPM_Board::GetGUID).Empty();
    registerBoard_->setEnabled(signedIn && board && !boardRegistered &&
                               !Text(board, &IEPM_Board::GetBoardKindName).Empty());

    addPass_->setEnabled(false);
    addFail_->setEnabled(false);
    programDevice_->setEnabled(false);
    ComPtr<IEPM_TestElement> element = testsFrame_->FocusedTestElement();
    bool manualTest = element && Field(element.Get(), &IEPM_TestElement::GetKind) ==
                                     TestElementKind::eTestElement_ManualTest;
    bool canRecord = signedIn && testsFrame_->FocusedTest() && boardRegistered && manualTest;
    addPass_->setEnabled(canRecord);
    addFail_->setEnabled(canRecord);

    for (const char* name : kLinkNames) {
        recordFlow_->Link(name)->setEnabled(!LinkGUID(name).Empty());
    }

    downloadHard_->clear();
    downloadSoft_->clear();
    reload_->setText(reloading_ ? "Reloading..." : "Load Production Data");
    ShowDownloadFiles(controller_, *testsFrame_, *downloadHard_, *downloadSoft_, *programDevice_);
    PaintPending();
}

void TProductionTestForm::ClearAll() {
    for (TBandedTreeGrid* grid : {boardKindsGrid_, batchesGrid_, instructionsGrid_, equipmentGrid_,
                                  boardsFrame_->MainGrid(), testsFrame_->MainGrid()}) {
        grid->Clear();
    }
    boardImage_->ClearPicture();
}

void TProductionTestForm::ReceiveNotification(INotification* notification) {
    if (notification == nullptr) {
        return;
    }
    int32_t code = 0;
    if (CodeOf<ISystemNotification>(notification, code)) {
        if (code == kSystemRandomReseed) {
            std::srand(std::random_device{}());
        }
        return;
    }
    if (!CodeOf<IPortalNotification>(notification, code)) {
        return;
    }
    GuardHandler([&] {
        if (code == kPortalSignedIn) {
            RefreshControls();
            controller_.FillBoardKindTree(*boardKindsGrid_);
        } else if (code == kPortalSignedOut) {
            RefreshControls();
            ClearAll();
        }
    });
}

HResult TProductionTestForm::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid != IUnknown::IID && iid != IProductionTestView::IID) {
        return E_NOINTERFACE;
    }
    *object = static_cast<IProductionTestView*>(this);
    return S_OK;
}

void TProductionTestForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        // Qt is still showing the children: what the form does on being
        // shown, which lets pending events run, waits until it is done.
        QTimer::singleShot(0, this, [this] { OnShown(); });
    }
}

void TProductionTestForm::OnShown() {
    GuardHandler([this] {
        RefreshControls();
        testInfoTabs_->setCurrentIndex(0);
        downloadHard_->clear();
        SetTextColor(testSummary_, kStationGreen);
        runAutomatic_->hide();
        EventLoop().ProcessPendingEvents();
        loadCache_.Start();
        if (SignInState(client_).SignedIn) {
            RefreshControls();
            controller_.FillBoardKindTree(*boardKindsGrid_);
        }
    });
}

void TProductionTestForm::OnLoadCacheTick() {
    try {
        if (controller_.BoardKindsCount() > 0) {
            loadCache_.Stop();
            controller_.FillBoardKindTree(*boardKindsGrid_);
        }
    } catch (const std::exception& error) {
        // Told once, not at every tick; a later sign-in fills the kinds.
        loadCache_.Stop();
        OperatorMessages().ShowError(error.what());
    }
}

void TProductionTestForm::OnReloadObjects() {
    RunStep([this] {
        if (!SignInIfNeeded(client_, *connectionStatus_, [this] { RefreshControls(); })) {
            return;
        }
        reload_->setEnabled(false);
        reloading_ = true;
        RefreshControls();
        // After the refresh, so that the text stays while the data loads.
        ShowProgress("Downloading...");
        auto reloaded = [this] {
            reload_->setEnabled(true);
            reloading_ = false;
        };
        try {
            controller_.LoadProductionData(1);
            controller_.FillBoardKindTree(*boardKindsGrid_);
        } catch (...) {
            reloaded();
            throw;
        }
        reloaded();
    });
}

void TProductionTestForm::OnScanQuendles() {
    RunStep([this] {
        TBandedTreeGrid& boards = *boardsFrame_->MainGrid();
        boardsFrame_->Clear();
        testsFrame_->Clear();
        RefreshControls();
        boards.SetBandCaption(0, "1-Wire Data From Quendle");
        ReadScannedBoards(controller_, boards, *connectionStatus_);
    });
}

void TProductionTestForm::OnScanOneWire() {
    RunStep([this] {
        TBandedTreeGrid& boards = *boardsFrame_->MainGrid();
        testsFrame_->Clear();
        boardsFrame_->Clear();
        PaintPending();
        ShowProgress("Scanning 1-Wire Chain...");
        ScanOneWireChain(controller_, *oneWire_, boards);
        boards.SetBandCaption(0, "1-Wire Data From Adpater");
    });
}

void TProductionTestForm::OnRegisterBoard() {
    RunStep([this] {
        ComPtr<IEPM_Board> board = FocusedBoard();
        if (!board) {
            return;
        }
        ShowProgress("Registering Board with Server...");
        if (controller_.RegisterBoard(board.Get())) {
            ShowProgress("Retrieving Board Details from Server...");
            controller_.LoadRegisteredBoards();
            controller_.MergeRegisteredBoards(*boardsFrame_->MainGrid());
        }
    });
}

void TProductionTestForm::OnAddResult(const char* result) {
    RunStep([this, result] {
        RecordResult(WideString::FromUtf8(result), testsFrame_->FocusedTest().Get(),
                     /*confirm=*/true);
    });
}

void TProductionTestForm::RecordResult(const WideString& result, IEPM_Test* test, bool confirm) {
    TProductionRun(controller_, *testsFrame_->MainGrid(), *this)
        .RecordResult(result, test, confirm);
}

void TProductionTestForm::OnRunAutomaticSteps() {
    RunStep([this] { TProductionRun(controller_, *testsFrame_->MainGrid(), *this).Run(); });
}

void TProductionTestForm::FocusBoard(const WideString& uniqueId) {
    TBandedTreeGrid& boards = *boardsFrame_->MainGrid();
    // Quietly: the boards frame would otherwise rebuild the programme, and
    // with it the run's marks, as soon as events run during the run.
    QSignalBlocker quiet(boards.View());
    std::string wanted = uniqueId.ToUtf8();
    for (int index = 0; index < boards.RowCount(); ++index) {
        if (boards.Row(index)->Text(TProductionBoardsFrame::kUniqueIdScan) == wanted) {
            boards.FocusRow(boards.Row(index));
            return;
        }
    }
}

void TProductionTestForm::ShowStatus(const std::string& text) {
    ShowProgress(QString::fromStdString(text));
}

void TProductionTestForm::RescanOneWire() {
    boardsFrame_->Clear();
    PaintPending();
    ScanOneWireChain(controller_, *oneWire_, *boardsFrame_->MainGrid());
}

void TProductionTestForm::OnProgramDevice() {
    RunStep([this] { DownloadFocusedElement(controller_, *testsFrame_, *connectionStatus_); });
}

void TProductionTestForm::OnRunBoardIdentification() {
    bool devicesRead = false;
    RunStep([this, &devicesRead] {
        TOneWireProgrammingForm dialog(*oneWire_, controller_, this);
        devicesRead = dialog.Open();
    });
    if (devicesRead) {
        OnScanOneWire();
    }
}

bool TProductionTestForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == barcode_) {
        if (event->type() == QEvent::MouseButtonPress) {
            OnBarcodeClick();
        } else if (event->type() == QEvent::KeyPress &&
                   IsLineEnd(*static_cast<QKeyEvent*>(event))) {
            OnBarcodeReturn();
        }
        return false;
    }
    auto* link = qobject_cast<QLabel*>(watched);
    if (link != nullptr && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        OnLinkClick(link->objectName());
    }
    return QWidget::eventFilter(watched, event);
}

void TProductionTestForm::OnBarcodeClick() {
    scanFlag_ = false;
    barcode_->clear();
    scanFlag_ = true;
}

void TProductionTestForm::OnBarcodeChange() {
    scannedBarcode_.Stop();
    if (scanFlag_) {
        scannedBarcode_.Start();
    }
}

void TProductionTestForm::OnBarcodeReturn() {
    RunStep([this] {
        boardsFrame_->Clear();
        boardsFrame_->MainGrid()->repaint();
        QString scan = barcode_->text().trimmed();
        if (scan.isEmpty()) {
            return;
        }
        if (scan.left(kScanPromptLength) == kScanPrompt) {
            scan = scan.mid(kScanPromptLength, kScanLength).trimmed();
        }
        if (scan.isEmpty()) {
            return;
        }
        scanFlag_ = false;
        barcode_->setText(kScanPrompt);
        scanFlag_ = true;
        scannedBarcode_.Start();
        if (ComPtr<IEPM_BoardKind> kind = controller_.FindBoardKindByName(W(scan))) {
            SelectBoardKind(kind.Get());
        }
    });
}

void TProductionTestForm::OnScannedBarcodeTick() {
    scannedBarcode_.Stop();
    RunStep([this] {
        if (ComPtr<IEPM_BoardKind> kind = controller_.FindBoardKindByName(W(barcode_->text()))) {
            SelectBoardKind(kind.Get());
        }
    });
}

void TProductionTestForm::SelectBoardKind(IEPM_BoardKind* kind) {
    batchesGrid_->Clear();
    if (kind == nullptr) {
        return;
    }
    WideString name = Text(kind, &IEPM_BoardKind::GetBoardKindName);
    // The programme is built also when the batches or the picture fail.
    GuardHandler([&] {
        controller_.FillKindBatches(*batchesGrid_, kind);
        ShowProgress("Loading Board Image...");
        ShowPicture(name);
        bool recordsResults = controller_.KindRecordsResults(kind);
        runAutomatic_->setVisible(recordsResults);
        runAutomatic_->setEnabled(recordsResults);
    });
    BuildProgramme(kind, nullptr);
    RefreshControls();
    testsCaption_->setText("Test Program for " + Q(name));
    batchesCaption_->setText("Open " + Q(name) + " Batches");
}

void TProductionTestForm::OnBoardKindsClick() {
    RunStep([this] {
        batchesGrid_->Clear();
        SelectBoardKind(CurrentBoardKind().Get());
    });
}

HResult TProductionTestForm::RefreshTestProgram() {
    GuardHandler([this] {
        if (ComPtr<IEPM_Board> board = FocusedBoard()) {
            ComPtr<IEPM_BoardKind> kind = CurrentBoardKind();
            if (kind) {
                ShowProgress("Loading Board Image...");
                ShowPicture(Text(kind, &IEPM_BoardKind::GetBoardKindName));
            } else {
                // A kind the station does not know has no picture; the last
                // kind's must not stay beside this board.
                boardImage_->ClearPicture();
            }
            QString kindName = Q(Text(board, &IEPM_Board::GetBoardKindName));
            testsCaption_->setText("Test Program for " + kindName + " [" +
                                   Q(Text(board, &IEPM_Board::GetUniqueID)) + "]");
            batchesCaption_->setText("Open " + kindName + " Batches");
            BuildProgramme(kind.Get(), board.Get());
        } else {
            testsFrame_->Clear();
        }
    });
    GuardHandler([this] { RefreshControls(); });
    return S_OK;
}

void TProductionTestForm::BuildProgramme(IEPM_BoardKind* kind, IEPM_Board* board) {
    ostrel::BuildProgramme(controller_, *testsFrame_, kind, board, *testSummary_);
}

HResult TProductionTestForm::RefreshTestDetails() {
    GuardHandler([this] {
        if (ComPtr<IEPM_Test> test = testsFrame_->FocusedTest()) {
            controller_.FillInstructions(*instructionsGrid_, test.Get());
            controller_.FillEquipment(*equipmentGrid_, test.Get());
        } else {
            instructionsGrid_->Clear();
            equipmentGrid_->Clear();
        }
    });
    GuardHandler([this] { RefreshControls(); });
    return S_OK;
}

void TProductionTestForm::OnEquipmentClick() {
    RunStep([this] {
        WideString guid = FocusedGuid(*equipmentGrid_, 2);
        if (ComPtr<IEPM_TestEquipmentClass> equipment =
                controller_.FindEquipmentClassByGUID(guid)) {
            ShowPicture(Text(equipment, &IEPM_TestEquipmentClass::GetTestEquipmentClassName));
        }
    });
}

void TProductionTestForm::ShowPicture(const WideString& name) {
    ostrel::ShowPicture(controller_, name, *boardImage_);
}

WideString TProductionTestForm::LinkGUID(const QString& linkName) {
    if (linkName == "Label_OpenBoard") {
        return GuidOrEmpty(FocusedBoard(), &IEPM_Board::GetGUID);
    }
    if (linkName == "Label_OpenBoardKind") {
        return GuidOrEmpty(CurrentBoardKind(), &IEPM_BoardKind::GetGUID);
    }
    if (linkName == "Label_OpenBatch") {
        return GuidOrEmpty(CurrentBatch(), &IEPM_AssemblyBatch::GetGUID);
    }
    if (linkName == "Label_OpenTest") {
        return testsFrame_->FocusedTestGUID();
    }
    if (linkName == "Label_OpenTestResult") {
        return testsFrame_->FocusedTestResultGUID();
    }
    if (linkName == "Label_OpenTestElement") {
        return testsFrame_->FocusedTestElementGUID();
    }
    if (linkName == "Label_OpenTestStage") {
        return testsFrame_->FocusedTestStageGUID();
    }
    return {};
}

void TProductionTestForm::OnLinkClick(const QString& linkName) {
    RunStep([this, &linkName] {
        WideString guid = W(Q(LinkGUID(linkName)).trimmed());
        if (!guid.Empty()) {
            controller_.OpenRecordPage(guid);
        }
    });
}

bool TProductionTestForm::CanEditDefinitions() {
    bool editing = false;
    if (client_ == nullptr || Failed(client_->GetRecordEditingMode(&editing)) || !editing) {
        return false;
    }
    ComPtr<IPortalAccess> portal = controller_.Portal();
    bool canEdit = false;
    return portal && Succeeded(portal->GetCanEditDefinitions(&canEdit)) && canEdit;
}

void TProductionTestForm::OnMenuShown(QMenu* menu) {
    QAction* edit = menu->actions()[1];
    edit->setEnabled(false);
    edit->setVisible(false);
    GuardHandler([&] {
        bool exists = menu == boardKindMenu_ ? static_cast<bool>(CurrentBoardKind())
                      : menu == testMenu_    ? static_cast<bool>(testsFrame_->FocusedTest())
                                             : static_cast<bool>(testsFrame_->FocusedTestStage());
        bool shown = exists && CanEditDefinitions();
        edit->setEnabled(shown);
        edit->setVisible(shown);
    });
}

void TProductionTestForm::OnMenuEdit(QMenu* menu) {
    RunStep([this, menu] {
        if (menu == boardKindMenu_) {
            if (ComPtr<IEPM_BoardKind> kind = CurrentBoardKind()) {
                controller_.UpdateKindOwnership(kind.Get());
            }
        } else if (menu == testMenu_) {
            if (ComPtr<IEPM_Test> test = testsFrame_->FocusedTest()) {
                controller_.CloneTest(test.Get());
            }
        } else if (ComPtr<IEPM_TestStage> stage = testsFrame_->FocusedTestStage()) {
            controller_.CloneTestStage(stage.Get());
        }
    });
}

} // namespace ostrel
