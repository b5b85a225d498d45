#include "station/board_information_form.h"

#include "common/com/guard.h"
#include "common/services/services.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "records/serializer.h"
#include "station/banded_tree_grid.h"
#include "station/form_widgets.h"
#include "station/handler_guard.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"
#include "station/production_view_steps.h"
#include "station/programme_widgets.h"
#include "station/qt_text.h"
#include "station/station_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace ostrel {

namespace {
constexpr int kPictureWidth = 300;

QPushButton* DialogButton(const QString& name, const QString& caption, QWidget* parent) {
    QPushButton* button = MakeButton(name, caption, parent);
    // Return in the grids must not press a button.
    button->setAutoDefault(false);
    return button;
}

// Whether the cache's class info reports the production data as loaded.
bool ProductionDataLoaded(TOstrel& controller) {
    ComPtr<IEPM_ClassInfo> info = controller.GetClassInfo();
    uint8_t success = 0;
    return info && Succeeded(info->GetSuccess(&success)) && success != 0 && success != kNilBoolean;
}
} // namespace

TBoardInformationForm::TBoardInformationForm(IClient* client, TOstrel& controller, QWidget* owner)
    : QDialog(owner), client_(client), controller_(controller) {
    setObjectName("TBoardInformationForm");
    setWindowTitle("Registered Board Information");
    resize(1221, 890);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName("Splitter_Main");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(BuildBoardsPanel());
    splitter->addWidget(BuildTestsPanel());
    splitter->setSizes({380, 490});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(splitter);

    connect(scanQuendles_, &QPushButton::clicked, this, [this] { OnScanQuendles(); });
    connect(programDevice_, &QPushButton::clicked, this, [this] { OnProgramDevice(); });
    // Escape rejects the dialog as well.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* TBoardInformationForm::BuildBoardsPanel() {
    auto* panel = new QWidget(this);
    connectionStatus_ = MakeLabel("Label_ConnectionStatus", "Not Signed-In", panel);
    SetTextColor(connectionStatus_, kStationGrey);
    QWidget* caption = CaptionWithLabel(MakeCaption("Boards", panel), connectionStatus_, panel);

    boardsFrame_ = new TProductionBoardsFrame(*this, controller_, panel);
    QWidget* boards = Border("Border_QuendleContents", boardsFrame_, panel);
    scanQuendles_ = DialogButton("Button_ScanQuendles", "Scan Quendles", panel);
    QWidget* left = Section(panel, {boards, Row(panel, {scanQuendles_}, false)}, 0);

    boardImage_ = new TPictureBox(panel);
    boardImage_->setObjectName("Image_Board");
    boardImage_->setFixedWidth(kPictureWidth);
    auto* contents = new QWidget(panel);
    auto* row = new QHBoxLayout(contents);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 1);
    row->addWidget(boardImage_);
    return Section(this, {caption, contents}, 1);
}

QWidget* TBoardInformationForm::BuildTestsPanel() {
    auto* panel = new QWidget(this);
    testsFrame_ = new TProductionTestsFrame(*this, controller_, panel);
    TProgrammeWidgets programme = MakeProgrammeWidgets(testsFrame_, panel);
    testsCaption_ = programme.Caption;
    testSummary_ = programme.Summary;
    downloadHard_ = programme.DownloadHard;
    downloadSoft_ = programme.DownloadSoft;
    programDevice_ = DialogButton("Button_ProgramDevice", " Download Now", panel);
    close_ = DialogButton("Button_Close", "Close", panel);
    QWidget* buttons =
        Row(panel, {programDevice_, programme.Files, close_}, /*stretchBeforeLast=*/true);
    return Section(this, {programme.CaptionBar, programme.TestsBorder, buttons}, 1);
}

HResult TBoardInformationForm::QueryInterface(const Guid& iid, void** object) {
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

template <class Body> void TBoardInformationForm::RunStep(Body&& body) {
    RunOperatorStep(stepRunning_, body, [this] { RefreshControls(); });
}

void TBoardInformationForm::ShowProgress(const QString& text) {
    ostrel::ShowProgress(*connectionStatus_, text);
}

void TBoardInformationForm::RefreshControls() {
    ShowSignInState(client_, *connectionStatus_);
    scanQuendles_->setEnabled(true);
    programDevice_->setEnabled(false);
    downloadHard_->clear();
    downloadSoft_->clear();
    ShowDownloadFiles(controller_, *testsFrame_, *downloadHard_, *downloadSoft_, *programDevice_);
    PaintPending();
}

void TBoardInformationForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        // Qt is still showing the children: what the dialog does on being
        // shown waits until it is done.
        QTimer::singleShot(0, this, [this] { OnShown(); });
    }
}

void TBoardInformationForm::OnShown() {
    GuardHandler([this] {
        downloadHard_->clear();
        testSummary_->clear();
        SetTextColor(testSummary_, kStationGreen);
        SetTextColor(connectionStatus_, kStationRed);
        RefreshControls();
    });
}

bool TBoardInformationForm::LoadProductionData() {
    bool signedIn = false;
    GuardHandler([&] {
        signedIn = SignInIfNeeded(client_, *connectionStatus_, [this] { RefreshControls(); });
    });
    if (!signedIn) {
        return false;
    }
    boardsFrame_->Clear();
    testsFrame_->Clear();
    ShowProgress("Downloading...");
    // A failed download is told, and the status says so like a download
    // that brought nothing.
    GuardHandler([this] { controller_.LoadProductionData(1); });
    GuardHandler([this] {
        ShowProgress(ProductionDataLoaded(controller_) ? "Ready" : "Failed to Download");
    });
    RefreshControls();
    return true;
}

void TBoardInformationForm::OnScanQuendles() {
    RunStep([this] {
        // Without a signed-in operator only the download is skipped: the
        // board chain is read all the same.
        LoadProductionData();
        RefreshControls();
        TBandedTreeGrid& boards = *boardsFrame_->MainGrid();
        boards.SetBandCaption(0, "1-Wire Data From Quendle");
        GuardHandler([&] { ReadScannedBoards(controller_, boards, *connectionStatus_); });
        RefreshControls();
        testsFrame_->Clear();
    });
}

HResult TBoardInformationForm::RefreshTestProgram() {
    GuardHandler([this] {
        ComPtr<IEPM_Board> board = boardsFrame_->FocusedBoard();
        if (!board) {
            testsFrame_->Clear();
            return;
        }
        ComPtr<IEPM_BoardKind> kind = boardsFrame_->FocusedBoardKind();
        if (kind) {
            ShowProgress("Loading Board Image...");
            ShowPicture(controller_, Text(kind, &IEPM_BoardKind::GetBoardKindName), *boardImage_);
        } else {
            // A board of a kind the server does not know has no picture;
            // the last board's must not stay beside it.
            boardImage_->ClearPicture();
        }
        testsCaption_->setText("Test Program for " + Q(Text(board, &IEPM_Board::GetBoardKindName)) +
                               " [" + Q(Text(board, &IEPM_Board::GetUniqueID)) + "]");
        BuildProgramme(controller_, *testsFrame_, kind.Get(), board.Get(), *testSummary_);
    });
    GuardHandler([this] { RefreshControls(); });
    return S_OK;
}

HResult TBoardInformationForm::RefreshTestDetails() {
    GuardHandler([this] { RefreshControls(); });
    return S_OK;
}

void TBoardInformationForm::OnProgramDevice() {
    RunStep([this] { DownloadFocusedElement(controller_, *testsFrame_, *connectionStatus_); });
}

} // namespace ostrel
