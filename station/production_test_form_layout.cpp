// The layout of the test-station form: the left column (production data,
// record links, board kinds and batches, board picture) and the right part
// (scanned boards, test programme, instructions and equipment).
#include "station/banded_tree_grid.h"
#include "station/form_grids.h"
#include "station/form_widgets.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_test_form.h"
#include "station/production_tests_frame.h"
#include "station/programme_widgets.h"
#include "station/record_flow_picture.h"
#include "station/station_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// A small drawing of a hand scanner's barcode beside the barcode edit.
QLabel* ScannerPicture(QWidget* parent) {
    // Draws the scanner picture on a white 40 by 24 pixmap. The widths alternate between dark
    // bars, each filled 18 pixels high from y=3, and light gaps, starting with a dark bar. The
    // widths sum to 20 and the six gaps each add one more pixel, so drawing runs from x=3 to x=29
    // and stays inside the 40-pixel width.
    QPixmap pixmap(40, 24);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    const int bars[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2};
    int x = 3;
    bool dark = true;
    for (int width : bars) {
        if (dark) {
            painter.fillRect(x, 3, width, 18, Qt::black);
        }
        // Only gaps get the extra pixel. The first dark bar of width 2 at x=3 moves x to 5, then
        // the gap of width 1 moves it to 7, where the next bar starts.
        x += width + (dark ? 0 : 1);
        dark = !dark;
    }
    // Painting is ended before the pixmap is handed to the label, so the label gets the finished
    // drawing.
    painter.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

// The tab order matters: index 0 is the instructions and index 1 the equipment, the same order as
// the pages added in BuildTestInfoPanel.
QTabBar* TestInfoTabs(QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName("Tabset_TestInfo");
    tabs->addTab(" Test Instructions ");
    tabs->addTab(" Test Equipment ");
    return tabs;
}

} // namespace

// Stacks four sections in a vertical splitter: load button with links, board kinds, batches, and
// picture with identification button. Collapsing is off, so the operator cannot drag any section
// down to nothing.
QWidget* TProductionTestForm::BuildLeftColumn() {
    auto* column = new QSplitter(Qt::Vertical, this);
    column->setObjectName("Splitter_Left");
    column->setChildrenCollapsible(false);

    // The button is kept in reload_ for later handlers, and in a local for the styling below.
    QPushButton* reload = reload_ =
        MakeButton("Button_ReloadObjects", "Load Production Data", column);
    reload->setToolTip("Refresh objects from server");
    QFont bold = reload->font();
    bold.setBold(true);
    reload->setFont(bold);
    reload->setMinimumHeight(34);
    // BuildLinksPanel runs here, so recordFlow_ and the three link menus exist once this line is
    // done.
    column->addWidget(Section(column, {reload, BuildLinksPanel()}));

    boardKindsGrid_ = MakeBoardKindsGrid(column);
    column->addWidget(Section(column, {MakeCaption("Board Types", column), boardKindsGrid_}, 1));

    batchesCaption_ = MakeCaption("Open Assembly Batches", column);
    batchesCaption_->setObjectName("Label_AssemblyBatches");
    batchesGrid_ = MakeAssemblyBatchesGrid(column);
    column->addWidget(Section(column, {batchesCaption_, batchesGrid_}, 1));

    boardImage_ = new TPictureBox(column);
    boardImage_->setObjectName("Image_Board");
    boardImage_->setMinimumHeight(120);
    identification_ =
        MakeButton("Button_RunBoardIdentification", "Board Tracking && Identification...", column);
    column->addWidget(Section(column, {boardImage_, identification_}, 0));
    // The four sizes apply in the order the sections were added, so 260 goes to the load section
    // and 220 to the picture section.
    column->setSizes({260, 300, 200, 220});
    return column;
}

QWidget* TProductionTestForm::BuildLinksPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(MakeCaption("Links To Server Records", panel));
    // recordFlow_ must be created before the AttachMenu calls below, because AttachMenu looks up
    // each link label on it.
    recordFlow_ = new TRecordFlowPicture(panel);
    recordFlow_->setObjectName("Image_RecordFlow");
    layout->addWidget(recordFlow_);
    boardKindMenu_ = AttachMenu("Label_OpenBoardKind", "Menu_BoardKind", "Update Ownership...");
    // As on the identification button, "&&" keeps a literal ampersand in the menu text.
    testMenu_ = AttachMenu("Label_OpenTest", "Menu_Test", "Clone Test && Instructions...");
    testStageMenu_ =
        AttachMenu("Label_OpenTestStage", "Menu_TestStage", "Clone Test Stage && Elements...");
    return panel;
}

// Gives a link label a right-click menu. The menu is a child of the label, so it lives as long as
// the label does. "Open..." is the first action and the edit item the second.
QMenu* TProductionTestForm::AttachMenu(const QString& linkName, const QString& menuName,
                                       const QString& editItem) {
    QLabel* link = recordFlow_->Link(linkName);
    auto* menu = new QMenu(link);
    menu->setObjectName(menuName);
    menu->addAction("Open...");
    // Shown only to those who may edit definitions, while record-editing
    // mode is on.
    QAction* edit = menu->addAction(editItem);
    edit->setEnabled(false);
    edit->setVisible(false);
    link->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position comes in the label's own coordinates, so it is mapped to global ones
    // before the popup. With the menu as context object, the connection ends when the menu is
    // destroyed.
    connect(link, &QLabel::customContextMenuRequested, menu,
            [link, menu](const QPoint& at) { menu->popup(link->mapToGlobal(at)); });
    return menu;
}

// The panels go in top to bottom: scanned boards, test programme, test information. The sizes 330,
// 430 and 220 follow that order.
QWidget* TProductionTestForm::BuildRightPart() {
    auto* part = new QSplitter(Qt::Vertical, this);
    part->setObjectName("Splitter_Right");
    part->setChildrenCollapsible(false);
    part->addWidget(BuildBoardsPanel());
    part->addWidget(BuildTestsPanel());
    part->addWidget(BuildTestInfoPanel());
    part->setSizes({330, 430, 220});
    return part;
}

QWidget* TProductionTestForm::BuildBoardsPanel() {
    auto* panel = new QWidget(this);
    connectionStatus_ = MakeLabel("Label_ConnectionStatus", "Not Logged in to Repository", panel);
    SetTextColor(connectionStatus_, kStationGrey);
    QWidget* caption =
        CaptionWithLabel(MakeCaption("Scanned Boards", panel), connectionStatus_, panel);

    // The frame gets the form itself as its view, so focus changes in the boards grid come back
    // through IProductionTestView.
    boardsFrame_ = new TProductionBoardsFrame(*this, controller_, panel);
    QWidget* boards = Border("Border_QuendleContents", boardsFrame_, panel);

    barcode_ = new QLineEdit("Click here and scan Unique-ID", panel);
    barcode_->setObjectName("Edit_ScannedBarcode");
    QFont bold = barcode_->font();
    bold.setBold(true);
    barcode_->setFont(bold);
    barcode_->setMinimumWidth(260);

    scanQuendles_ = MakeButton("Button_ScanQuendles", "Scan Quendles", panel);
    scanOneWire_ = MakeButton("Button_ScanOneWire", "Direct 1-Wire Scan", panel);
    runAutomatic_ =
        MakeButton("Button_RunAutomaticProductionSteps", "Run Automatic Production Steps", panel);
    registerBoard_ = MakeButton("Button_RegisterBoard", "Register Board", panel);
    QWidget* buttons = Row(panel,
                           {ScannerPicture(panel), barcode_, scanQuendles_, scanOneWire_,
                            runAutomatic_, registerBoard_},
                           /*stretchBeforeLast=*/true);
    return Section(this, {caption, boards, buttons}, 1);
}

QWidget* TProductionTestForm::BuildTestsPanel() {
    auto* panel = new QWidget(this);
    // testsFrame_ is created first because MakeProgrammeWidgets builds the caption bar and border
    // around it. Its caption, summary and download labels are kept as fields for later updates.
    testsFrame_ = new TProductionTestsFrame(*this, controller_, panel);
    TProgrammeWidgets programme = MakeProgrammeWidgets(testsFrame_, panel);
    testsCaption_ = programme.Caption;
    testSummary_ = programme.Summary;
    downloadHard_ = programme.DownloadHard;
    downloadSoft_ = programme.DownloadSoft;
    addPass_ = MakeButton("Button_AddPass", "Add Result - Passed ", panel);
    addFail_ = MakeButton("Button_AddFail", "Add Result - Failed", panel);
    programDevice_ = MakeButton("Button_ProgramDevice", " Download Now", panel);
    QWidget* buttons = Row(panel, {addPass_, addFail_, programme.Files, programDevice_},
                           /*stretchBeforeLast=*/true);
    return Section(this, {programme.CaptionBar, programme.TestsBorder, buttons}, 1);
}

QWidget* TProductionTestForm::BuildTestInfoPanel() {
    auto* panel = new QWidget(this);
    // Both grids are created first so that each can be wrapped in its bordered page. Page 0 holds
    // the instructions and page 1 the equipment.
    instructionsGrid_ = MakeInstructionsGrid(panel);
    equipmentGrid_ = MakeEquipmentGrid(panel);
    testInfoPages_ = new QStackedWidget(panel);
    testInfoPages_->addWidget(Border("Border_Instructions", instructionsGrid_, testInfoPages_));
    testInfoPages_->addWidget(Border("Border_Equipment", equipmentGrid_, testInfoPages_));
    testInfoTabs_ = TestInfoTabs(panel);
    // Without expanding, each tab keeps the width of its text instead of stretching across the
    // bar.
    testInfoTabs_->setExpanding(false);
    // Tab 1 shows the equipment, any other tab the instructions.
    connect(testInfoTabs_, &QTabBar::currentChanged, testInfoPages_,
            [this](int tab) { testInfoPages_->setCurrentIndex(tab == 1 ? 1 : 0); });
    return Section(this, {testInfoTabs_, testInfoPages_}, 1);
}

} // namespace ostrel
