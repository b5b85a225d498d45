// The test station as an operator uses it: the real form, offscreen, driven
// by clicks and key presses, against the demonstration factory on a real
// epm-server, a simulated FPGA bench and a simulated 1-Wire port. Each
// journey saves a screenshot of the form at its end into the build folder.
#include "api/host/notification_objects.h"
#include "production/host_client.h"
#include "production/record_access.h"
#include "station/form_widgets.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_test_form.h"
#include "station/production_tests_frame.h"
#include "station/station_colors.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/station_fixture.h"
#include "tests/station/demo_board_chain.h"
#include "tests/station/grid_operator.h"
#include "tests/station/painted_texts.h"
#include "tests/station/screenshots.h"
#include "tests/station/station_host.h"
#include "tests/support/program.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <csignal>
#include <fstream>

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;
using Boards = TProductionBoardsFrame;
using Tests = TProductionTestsFrame;

class StationJourneyTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        stationHost_ = OperatorHost(Ostrel(), *server_);
        stationHost_->Portal->OnSignedIn = [this] { Notify(kPortalSignedIn); };
        SetHostClient(stationHost_.Get());
        form_ = std::make_unique<TProductionTestForm>(stationHost_.Get(), Ostrel(), nullptr);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        // What is painted is what the operator sees.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        // The form's own steps after being shown.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    void TearDown() override {
        form_.reset();
        StationTest::TearDown();
    }

    template <class T> T* Find(const char* name) {
        T* found = form_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    std::string LabelText(const char* name) { return Find<QLabel>(name)->text().toStdString(); }
    QColor LabelColor(const char* name) { return TextColor(Find<QLabel>(name)); }
    QLineEdit* Barcode() { return Find<QLineEdit>("Edit_ScannedBarcode"); }
    TPictureBox* Picture() { return Find<TPictureBox>("Image_Board"); }
    TBandedTreeGrid& Grid(const char* name) { return *Find<TBandedTreeGrid>(name); }
    TBandedTreeGrid& BoardsGrid() { return *form_->BoardsFrame()->MainGrid(); }
    TBandedTreeGrid& TestsGrid() { return *form_->TestsFrame()->MainGrid(); }

    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    void Notify(int32_t code) {
        form_->ReceiveNotification(
            MakeNotification<TNotificationWithCode<IPortalNotification>>(code).Get());
    }
    void SignOut() {
        connection_->SignOut();
        Notify(kPortalSignedOut);
    }
    void SignInAs(const std::string& user) {
        SignOut();
        stationHost_->Portal->User = user;
        stationHost_->Portal->Password = server_->Password(user);
        Click(Button("Button_ReloadObjects"));
        ASSERT_TRUE(Ostrel().IsSignedIn());
    }

    // A scanner types the text and ends it with a carriage return.
    void Scan(const std::string& text) {
        QTest::keyClicks(Barcode(), QString::fromStdString(text));
        QTest::keyClick(Barcode(), Qt::Key_Return);
    }
    // The operator clicks into the barcode edit and scans.
    void ClickAndScan(const std::string& text) {
        Click(Barcode());
        Scan(text);
    }

    void ScanQuendles() {
        UseBench(StationBench(kDemoBoardChain));
        Click(Button("Button_ScanQuendles"));
        ASSERT_EQ(BoardsGrid().RowCount(), 5);
    }
    ITreeGridRow* BoardRow(const std::string& uniqueId) {
        return ScannedBoardRow(BoardsGrid(), uniqueId);
    }
    void FocusBoard(const std::string& uniqueId) {
        FocusScannedBoard(BoardsGrid(), fakes_.Clock, uniqueId);
    }
    // The first row of the tests grid whose column holds the text; of the
    // type given, if one is.
    ITreeGridRow* TestRow(int column, const std::string& text, const char* type = nullptr) {
        ITreeGridRow* row = FindRow(TestsGrid(), column, text, [&](const ITreeGridRow& row) {
            return type == nullptr || row.Text(Tests::kObjectType) == type;
        });
        EXPECT_NE(row, nullptr) << text;
        return row;
    }
    ITreeGridRow* ResultRow(const std::string& name) {
        return TestRow(Tests::kTestResultNo, name, kTypeTestResult);
    }

    std::string Guid(const ComPtr<IEPM_BoardKind>& kind) {
        return Utf8(kind, &IEPM_BoardKind::GetGUID);
    }
    std::string RecordPage(const std::string& guid) { return Ostrel().RecordPageBase() + guid; }
    void Screenshot(const char* name) { EXPECT_FALSE(SaveScreenshot(*form_, name).isEmpty()); }

    ComPtr<TStationHost> stationHost_;
    std::unique_ptr<TProductionTestForm> form_;
};

// ---- signing in and loading ----

TEST_F(StationJourneyTest, SigningInLoadsTheBoardKinds) {
    SignOut();
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Not signed in");
    EXPECT_EQ(LabelColor("Label_ConnectionStatus"), kStationGrey);
    EXPECT_EQ(Grid("Grid_BoardKinds").RowCount(), 0);
    for (const char* name : {"Button_ScanQuendles", "Button_ScanOneWire",
                             "Button_RunBoardIdentification", "Button_ReloadObjects"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
    for (const char* name : {"Button_RegisterBoard", "Button_AddPass", "Button_AddFail"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }

    TPaintedTexts painted(Button("Button_ReloadObjects"));
    Click(Button("Button_ReloadObjects"));
    EXPECT_EQ(stationHost_->Portal->SignInAttempts, 1);
    EXPECT_NE(std::find(painted.Texts.begin(), painted.Texts.end(), "Reloading..."),
              painted.Texts.end())
        << "the button reads Reloading... while the data loads";
    EXPECT_EQ(Button("Button_ReloadObjects")->text().toStdString(), "Load Production Data");
    EXPECT_TRUE(Button("Button_ReloadObjects")->isEnabled());
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_EQ(LabelColor("Label_ConnectionStatus"), kStationGreen);

    TBandedTreeGrid& kinds = Grid("Grid_BoardKinds");
    EXPECT_EQ(ColumnTexts(kinds, 0), (std::vector<std::string>{"DB-IO8", "QB-KX2", "TB-BIST"}));
    ITreeGridRow* kind = FindRow(kinds, 0, "QB-KX2");
    ASSERT_EQ(kind->ChildCount(), 1);
    EXPECT_EQ(kind->Child(0)->Text(0), "AB-0000012");
    EXPECT_TRUE(Shown(kind, 0).Bold);
    EXPECT_FALSE(Shown(kind->Child(0), 0).Bold);

    // Signed in, a second press reloads without asking again.
    Click(Button("Button_ReloadObjects"));
    EXPECT_EQ(stationHost_->Portal->SignInAttempts, 1);
    EXPECT_EQ(kinds.RowCount(), 3);
    Screenshot("journey_sign_in_and_load");
}

TEST_F(StationJourneyTest, AFailedSignInLeavesLoadProductionDataEnabled) {
    SignOut();
    stationHost_->Portal->Password = "not the password";
    TPaintedTexts painted(Button("Button_ReloadObjects"));
    Click(Button("Button_ReloadObjects"));
    EXPECT_EQ(stationHost_->Portal->SignInAttempts, 1);
    EXPECT_EQ(std::find(painted.Texts.begin(), painted.Texts.end(), "Reloading..."),
              painted.Texts.end());
    EXPECT_TRUE(Button("Button_ReloadObjects")->isEnabled());
    EXPECT_EQ(Button("Button_ReloadObjects")->text().toStdString(), "Load Production Data");
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Not signed in");
    EXPECT_EQ(Grid("Grid_BoardKinds").RowCount(), 0);
    Screenshot("journey_failed_sign_in");
}

TEST_F(StationJourneyTest, TheCacheTimerShowsKindsLoadedMeanwhile) {
    EXPECT_TRUE(form_->Timer_LoadCache().Enabled());
    EXPECT_EQ(form_->Timer_LoadCache().Interval(), 400ms);
    Grid("Grid_BoardKinds").Clear();
    fakes_.Clock.Advance(400ms);
    EXPECT_FALSE(form_->Timer_LoadCache().Enabled());
    EXPECT_EQ(Grid("Grid_BoardKinds").RowCount(), 3);
}

// ---- the barcode edit ----

TEST_F(StationJourneyTest, AScannerTypingAfterThePromptSelectsTheKindOfTheCodeAlone) {
    ClickAndScan("DB-IO8");
    EXPECT_EQ(Barcode()->text().toStdString(), TProductionTestForm::kScanPrompt);
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for DB-IO8");
    EXPECT_EQ(LabelText("Label_AssemblyBatches"), "Open DB-IO8 Batches");
    EXPECT_EQ(ColumnTexts(Grid("Grid_AssemblyBatches"), 0), std::vector<std::string>{"AB-0000021"});
    EXPECT_EQ(ColumnTexts(TestsGrid(), Tests::kIndex), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(Picture()->HasPicture());
    EXPECT_EQ(LabelText("Label_TestSummary"), "No board selected");

    // The prompt is still there; the scanner types after it.
    Scan("QB-KX2");
    EXPECT_EQ(Barcode()->text().toStdString(), TProductionTestForm::kScanPrompt);
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for QB-KX2");
    EXPECT_EQ(ColumnTexts(Grid("Grid_AssemblyBatches"), 0), std::vector<std::string>{"AB-0000012"});
    // Stage indices sort as text.
    EXPECT_EQ(ColumnTexts(TestsGrid(), Tests::kIndex), (std::vector<std::string>{"1", "10", "2"}));
    EXPECT_TRUE(Button("Button_RunAutomaticProductionSteps")->isHidden());

    // A second later the timer finds no kind named like the prompt.
    EXPECT_TRUE(form_->Timer_ScannedBarcode().Enabled());
    fakes_.Clock.Advance(1000ms);
    EXPECT_FALSE(form_->Timer_ScannedBarcode().Enabled());
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for QB-KX2");
    Screenshot("journey_scan_after_prompt");

    // A kind whose programme records results shows the automatic run.
    ClickAndScan("TB-BIST");
    EXPECT_TRUE(Button("Button_RunAutomaticProductionSteps")->isVisible());
    EXPECT_TRUE(Button("Button_RunAutomaticProductionSteps")->isEnabled());
}

TEST_F(StationJourneyTest, TypedCodeIsTakenOneSecondAfterTheLastKey) {
    Click(Barcode());
    EXPECT_TRUE(Barcode()->text().isEmpty());
    EXPECT_FALSE(form_->Timer_ScannedBarcode().Enabled()) << "emptying the edit is no scan";
    QTest::keyClicks(Barcode(), "qb-kx");
    fakes_.Clock.Advance(900ms);
    QTest::keyClicks(Barcode(), "2");
    fakes_.Clock.Advance(900ms);
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program") << "each key waits a second anew";
    fakes_.Clock.Advance(100ms);
    EXPECT_FALSE(form_->Timer_ScannedBarcode().Enabled());
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for QB-KX2");
}

TEST_F(StationJourneyTest, ReturnInAnEmptyEditOnlyClearsTheBoardsGrid) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    int stages = TestsGrid().RowCount();
    ASSERT_EQ(stages, 3);
    std::string title = LabelText("Label_Tests");

    Click(Barcode());
    QTest::keyClick(Barcode(), Qt::Key_Return);
    EXPECT_EQ(BoardsGrid().RowCount(), 0);
    EXPECT_EQ(TestsGrid().RowCount(), stages);
    EXPECT_EQ(LabelText("Label_Tests"), title);
    EXPECT_TRUE(Barcode()->text().isEmpty());
    EXPECT_EQ(Grid("Grid_BoardKinds").RowCount(), 3);
    Screenshot("journey_return_in_empty_edit");
}

TEST_F(StationJourneyTest, ScansMatchingNoKindLeaveTheGrids) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ASSERT_EQ(TestsGrid().RowCount(), 3);
    std::string title = LabelText("Label_Tests");
    const struct {
        const char* Name;
        QString Text;
    } scans[] = {
        {"unknown kind", "NO-SUCH-KIND"},
        {"control characters", QString("QB-\x01KX2\t\x1b")},
        {"10,000 characters", QString(10000, 'Q')},
        {"prompt and 10,000 characters",
         TProductionTestForm::kScanPrompt + QString(10000, 'Q') + "QB-KX2"},
    };
    for (const auto& scan : scans) {
        SCOPED_TRACE(scan.Name);
        ScanQuendles();
        FocusBoard("0900000A1B2C3D01");
        Click(Barcode());
        Barcode()->setText(scan.Text);
        QTest::keyClick(Barcode(), Qt::Key_Return);
        EXPECT_EQ(BoardsGrid().RowCount(), 0);
        EXPECT_EQ(TestsGrid().RowCount(), 3);
        EXPECT_EQ(LabelText("Label_Tests"), title);
        EXPECT_EQ(Barcode()->text().toStdString(), TProductionTestForm::kScanPrompt);
        fakes_.Clock.Advance(1000ms);
        EXPECT_EQ(LabelText("Label_Tests"), title);
        EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    }
    EXPECT_TRUE(Errors().empty());
    Screenshot("journey_scan_matching_no_kind");
}

// ---- boards ----

TEST_F(StationJourneyTest, ScanQuendlesShowsTheBoardsWithTheirRegisteredData) {
    ScanQuendles();
    EXPECT_EQ(BoardsGrid().BandCaption(0).toStdString(), "1-Wire Data From Quendle");
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    const struct {
        const char* UniqueId;
        const char* RegisteredBy;
        const char* Kind;
        const char* Batch;
    } boards[] = {
        {"0900000A1B2C3D01", "editor", "QB-KX2", "AB-0000012"},
        {"0900000A1B2C3D02", "editor", "QB-KX2", "AB-0000012"},
        {"0900000A1B2C3D03", "", "", ""},
        {"0900000A1B2C3E77", "", "", ""},
    };
    for (const auto& board : boards) {
        SCOPED_TRACE(board.UniqueId);
        ITreeGridRow* row = BoardRow(board.UniqueId);
        EXPECT_EQ(row->Text(Boards::kModifiedBySF), board.RegisteredBy);
        EXPECT_EQ(row->Text(Boards::kClassIdSF), board.Kind);
        EXPECT_EQ(row->Text(Boards::kBatchIdSF), board.Batch);
        bool registered = *board.RegisteredBy != '\0';
        EXPECT_EQ(Shown(row, Boards::kUniqueIdScan), (TShown{kScanBackground, Qt::black}));
        EXPECT_EQ(Shown(row, Boards::kModifiedBySF),
                  (TShown{registered ? kServerBackground : kStationRed, Qt::black}));
    }
    // The focused row is brightened; an unregistered board's registered
    // data stays red.
    FocusBoard("0900000A1B2C3D03");
    EXPECT_EQ(Shown(BoardRow("0900000A1B2C3D03"), Boards::kDescription),
              (TShown{Brightened(kDescriptionBackground), Qt::black}));
    EXPECT_EQ(Shown(BoardRow("0900000A1B2C3D03"), Boards::kBatchIdSF),
              (TShown{kStationRed, Qt::black}));
    Screenshot("journey_scan_quendles");
}

TEST_F(StationJourneyTest, FocusingABoardBuildsItsProgrammeWithResults) {
    ScanQuendles();
    EXPECT_FALSE(Find<QLabel>("Label_OpenBoard")->isEnabled());
    FocusBoard("0900000A1B2C3D01");
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for QB-KX2 [0900000A1B2C3D01]");
    EXPECT_EQ(LabelText("Label_AssemblyBatches"), "Open QB-KX2 Batches");
    EXPECT_EQ(ColumnTexts(TestsGrid(), Tests::kDescription),
              (std::vector<std::string>{"Identification", "Functional", "Programming"}));
    EXPECT_TRUE(Picture()->HasPicture());
    // The identity chip passed; the power rails' two results have one date,
    // and the first of them, a failure, counts. Five tests have not run.
    EXPECT_EQ(LabelText("Label_TestSummary"),
              "Testing is incomplete. 2 of 7 tests have been run with 1 failure");
    EXPECT_EQ(LabelColor("Label_TestSummary"), kStationRed);
    for (const char* link : {"Label_OpenBoard", "Label_OpenBoardKind", "Label_OpenBatch"}) {
        EXPECT_TRUE(Find<QLabel>(link)->isEnabled()) << link;
    }
    EXPECT_FALSE(Find<QLabel>("Label_OpenTestResult")->isEnabled());
    EXPECT_FALSE(Button("Button_RegisterBoard")->isEnabled()) << "the board is registered";

    // One row of each kind, as drawn.
    ITreeGridRow* stage = TestRow(Tests::kDescription, "Functional");
    EXPECT_EQ(Shown(stage, Tests::kDescription), (TShown{kStageBackground, kWhite, true}));
    ITreeGridRow* passed = TestRow(Tests::kDescription, "Identity Chip");
    EXPECT_EQ(passed->Text(Tests::kTestResult), "Pass");
    EXPECT_EQ(Shown(passed, Tests::kTestResult), (TShown{kStationGreen, kWhite}));
    ITreeGridRow* notRun = TestRow(Tests::kDescription, "LED Walk");
    EXPECT_EQ(Shown(notRun, Tests::kTester), (TShown{kElementBackground, kWhite}));
    ITreeGridRow* failed = ResultRow("TR-0000002");
    EXPECT_EQ(Shown(failed, Tests::kTestResult), (TShown{kWhite, kStationRed}));
    EXPECT_EQ(Shown(ResultRow("TR-0000003"), Tests::kTestResult), (TShown{kWhite, kStationGreen}));

    // A result row focused: its parent's element, the result's test.
    ClickCell(TestsGrid(), failed, Tests::kTestResultNo);
    EXPECT_EQ(Utf8(form_->TestsFrame()->FocusedTestElement(), &IEPM_TestElement::GetDescription),
              "Check the power rails");
    EXPECT_EQ(Utf8(form_->TestsFrame()->FocusedTest(), &IEPM_Test::GetTestClassName),
              "Power Rails");
    TBandedTreeGrid& instructions = Grid("Grid_Instructions");
    EXPECT_EQ(ColumnTexts(instructions, 1),
              (std::vector<std::string>{"Measure TP2 (3.3 V).", "Measure TP3 (1.2 V)."}));
    EXPECT_TRUE(Find<QLabel>("Label_OpenTestResult")->isEnabled());
    EXPECT_TRUE(Button("Button_AddPass")->isEnabled());
    EXPECT_TRUE(Button("Button_AddFail")->isEnabled());
    EXPECT_FALSE(Button("Button_ProgramDevice")->isEnabled());
    EXPECT_EQ(Shown(failed, Tests::kTestResult), (TShown{kWhite, kStationRed}))
        << "brightening keeps white white";

    // Instructions: green text, white on red where focused.
    EXPECT_EQ(Shown(instructions.Row(0), 1).Text, kStationGreen);
    ClickCell(instructions, instructions.Row(1), 1);
    EXPECT_EQ(Shown(instructions.Row(1), 1), (TShown{kStationRed, kWhite}));
    EXPECT_EQ(Shown(instructions.Row(0), 1).Text, kStationGreen);

    // An element that is no manual test records no result by hand.
    ClickCell(TestsGrid(), TestRow(Tests::kDescription, "FPGA Configuration"), Tests::kDescription);
    EXPECT_FALSE(Button("Button_AddPass")->isEnabled());
    Screenshot("journey_board_programme");
}

TEST_F(StationJourneyTest, TheEquipmentTabTakesTheInstructionsPlace) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ClickCell(TestsGrid(), ResultRow("TR-0000002"), Tests::kTestResultNo);
    QWidget* instructions = Find<QWidget>("Border_Instructions");
    QWidget* equipment = Find<QWidget>("Border_Equipment");
    QRect place = instructions->geometry();
    EXPECT_TRUE(equipment->isHidden());

    auto* tabs = Find<QTabBar>("Tabset_TestInfo");
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_TRUE(equipment->isVisible());
    EXPECT_TRUE(instructions->isHidden());
    EXPECT_EQ(equipment->geometry(), place);
    TBandedTreeGrid& grid = Grid("Grid_Equipment");
    EXPECT_EQ(ColumnTexts(grid, 0), (std::vector<std::string>{"Multimeter", "Scope"}));

    // An equipment row shows its picture in the board's place.
    QImage boardPicture = Picture()->Picture();
    ClickCell(grid, FindRow(grid, 0, "Scope"), 0);
    EXPECT_TRUE(Picture()->HasPicture());
    EXPECT_NE(Picture()->Picture(), boardPicture);
    Screenshot("journey_equipment_tab");

    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    EXPECT_TRUE(instructions->isVisible());
    EXPECT_TRUE(equipment->isHidden());
}

TEST_F(StationJourneyTest, LinkLabelsOpenTheRecordPages) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ITreeGridRow* result = ResultRow("TR-0000001");
    std::string resultGuid = result->Text(Tests::kGuid);
    ClickCell(TestsGrid(), result, Tests::kTestResultNo);
    ComPtr<IEPM_Board> board = form_->FocusedBoard();
    ASSERT_TRUE(board);
    const struct {
        const char* Link;
        std::string Guid;
    } links[] = {
        {"Label_OpenBoard", Utf8(board, &IEPM_Board::GetGUID)},
        {"Label_OpenBoardKind", Utf8(board, &IEPM_Board::GetBoardKindGUID)},
        {"Label_OpenBatch", Utf8(board, &IEPM_Board::GetBoardBatchGUID)},
        {"Label_OpenTestResult", resultGuid},
        {"Label_OpenTest", form_->TestsFrame()->FocusedTestGUID().ToUtf8()},
        {"Label_OpenTestElement", form_->TestsFrame()->FocusedTestElementGUID().ToUtf8()},
        {"Label_OpenTestStage", form_->TestsFrame()->FocusedTestStageGUID().ToUtf8()},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.Link);
        ASSERT_FALSE(link.Guid.empty());
        Click(Find<QLabel>(link.Link));
        ASSERT_FALSE(fakes_.Browser.Opened.empty());
        EXPECT_EQ(fakes_.Browser.Opened.back(), RecordPage(link.Guid));
    }
    EXPECT_EQ(fakes_.Browser.Opened.size(), std::size(links));
    EXPECT_TRUE(RecordPage("").starts_with("http"));

    // "Open..." of a link's menu opens the same page.
    QMenu* menu = form_->TestMenu();
    menu->popup(QPoint(0, 0));
    menu->actions()[0]->trigger();
    menu->hide();
    EXPECT_EQ(fakes_.Browser.Opened.back(), RecordPage(links[4].Guid));

    // A link without a record is disabled and opens nothing.
    ScanQuendles();
    ASSERT_FALSE(Find<QLabel>("Label_OpenTestResult")->isEnabled());
    Click(Find<QLabel>("Label_OpenTestResult"));
    EXPECT_EQ(fakes_.Browser.Opened.size(), std::size(links) + 1);
    Screenshot("journey_link_labels");
}

TEST_F(StationJourneyTest, EditItemsShowOnlyForAnEditorInRecordEditingMode) {
    auto editItemShown = [&](QMenu* menu) {
        menu->popup(QPoint(0, 0));
        bool shown = menu->actions()[1]->isVisible();
        EXPECT_EQ(menu->actions()[1]->isEnabled(), shown);
        menu->hide();
        return shown;
    };
    const struct {
        const char* User;
        bool Editing;
        bool Shown;
    } cases[] = {
        {"operator", false, false},
        {"operator", true, false},
        {"editor", false, false},
        {"editor", true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.User) + (test.Editing ? " editing" : ""));
        SignInAs(test.User);
        stationHost_->RecordEditing = test.Editing;
        // Without records, nothing to edit.
        EXPECT_FALSE(editItemShown(form_->BoardKindMenu()));
        EXPECT_FALSE(editItemShown(form_->TestMenu()));
        EXPECT_FALSE(editItemShown(form_->TestStageMenu()));

        ClickCell(Grid("Grid_BoardKinds"), FindRow(Grid("Grid_BoardKinds"), 0, "QB-KX2"), 0);
        ClickCell(TestsGrid(), TestRow(Tests::kDescription, "LED Walk"), Tests::kDescription);
        EXPECT_EQ(editItemShown(form_->BoardKindMenu()), test.Shown);
        EXPECT_EQ(editItemShown(form_->TestMenu()), test.Shown);
        EXPECT_EQ(editItemShown(form_->TestStageMenu()), test.Shown);
        Screenshot("journey_edit_items");
    }

    // The edit item hands the record to the controller, which asks first.
    fakes_.Messages.DefaultAnswer = false;
    QMenu* menu = form_->TestStageMenu();
    menu->popup(QPoint(0, 0));
    menu->actions()[1]->trigger();
    menu->hide();
    ASSERT_FALSE(fakes_.Messages.Entries.empty());
    EXPECT_EQ(fakes_.Messages.Entries.back().Kind, FakeOperatorMessages::Kind::Confirmation);
}

// ---- notifications ----

TEST_F(StationJourneyTest, SigningOutClearsEveryGridAndThePicture) {
    ClickCell(Grid("Grid_BoardKinds"), FindRow(Grid("Grid_BoardKinds"), 0, "QB-KX2"), 0);
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ClickCell(TestsGrid(), ResultRow("TR-0000002"), Tests::kTestResultNo);
    std::vector<TBandedTreeGrid*> grids = {&Grid("Grid_BoardKinds"),
                                           &Grid("Grid_AssemblyBatches"),
                                           &Grid("Grid_Instructions"),
                                           &Grid("Grid_Equipment"),
                                           &BoardsGrid(),
                                           &TestsGrid()};
    for (TBandedTreeGrid* grid : grids) {
        ASSERT_GT(grid->RowCount(), 0) << grid->objectName().toStdString();
    }
    ASSERT_TRUE(Picture()->HasPicture());

    form_->ReceiveNotification(
        MakeNotification<TNotificationWithCode<ISystemNotification>>(kSystemRandomReseed).Get());
    EXPECT_GT(TestsGrid().RowCount(), 0);

    SignOut();
    for (TBandedTreeGrid* grid : grids) {
        EXPECT_EQ(grid->RowCount(), 0) << grid->objectName().toStdString();
    }
    EXPECT_FALSE(Picture()->HasPicture());
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Not signed in");
    EXPECT_FALSE(Button("Button_AddPass")->isEnabled());
    Screenshot("journey_signed_out");

    // Signing in again shows the kinds.
    SignInAs("operator");
    EXPECT_EQ(Grid("Grid_BoardKinds").RowCount(), 3);
}

// ---- recording results and downloads ----

// A suite of its own: results recorded here stay in its portal.
class StationExecutionTest : public StationJourneyTest {
protected:
    // The element row with the index under the stage row of the description.
    ITreeGridRow* ElementRow(const std::string& stage, const std::string& index) {
        ITreeGridRow* stageRow = TestRow(Tests::kDescription, stage);
        for (int i = 0; stageRow != nullptr && i < stageRow->ChildCount(); ++i) {
            if (stageRow->Child(i)->Text(Tests::kIndex) == index) {
                return stageRow->Child(i);
            }
        }
        ADD_FAILURE() << stage << " " << index;
        return nullptr;
    }
    std::string FocusedElement() {
        return Utf8(form_->TestsFrame()->FocusedTestElement(), &IEPM_TestElement::GetDescription);
    }
    // The results the portal holds for the board, as "test class: result",
    // sorted.
    std::vector<std::string> PortalResults(const std::string& uniqueId) {
        return NonEmptyLines(QueryDatabase(
            server_->Database(),
            "SELECT group_concat(line, char(10)) FROM (SELECT t.TestClassName || ': ' || "
            "r.TestResult AS line FROM EPM_TestResult r JOIN EPM_Board b ON b.GUID = r.BoardGUID "
            "JOIN EPM_Test t ON t.GUID = r.TestGUID WHERE b.UniqueID = '" +
                uniqueId + "' ORDER BY 1)"));
    }
};

TEST_F(StationExecutionTest, ARecordedResultShowsInTheProgrammeAfterTheRebuild) {
    const struct {
        const char* Button;
        const char* Element;
        const char* Test;
        const char* Result;
        const char* NextElement;
    } cases[] = {
        {"Button_AddPass", "2", "LED Walk", "Pass", "Configure the FPGA"},
        {"Button_AddFail", "1", "Power Rails", "Fail", "Check the user LEDs"},
    };
    ScanQuendles();
    FocusBoard("0900000A1B2C3D02");
    ASSERT_EQ(LabelText("Label_TestSummary"), "None of the 7 tests have been run");
    std::vector<std::string> recorded;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        ClickCell(TestsGrid(), ElementRow("Functional", c.Element), Tests::kDescription);
        std::string element = FocusedElement();
        ASSERT_TRUE(Button(c.Button)->isEnabled());
        Click(Button(c.Button));

        // Rebuilt from the portal's results: the element shows the result
        // with its result row, and the focus went on to the next element.
        ITreeGridRow* row = ElementRow("Functional", c.Element);
        EXPECT_EQ(row->Text(Tests::kTestResult), c.Result);
        ASSERT_EQ(row->ChildCount(), 1);
        EXPECT_EQ(row->Child(0)->Text(Tests::kObjectType), kTypeTestResult);
        EXPECT_EQ(FocusedElement(), c.NextElement);
        recorded.push_back(std::string(c.Test) + ": " + c.Result);
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(PortalResults("0900000A1B2C3D02"), recorded);
        EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    }
    EXPECT_EQ(LabelText("Label_TestSummary"),
              "Testing is incomplete. 2 of 7 tests have been run with 1 failure");
    EXPECT_TRUE(Errors().empty());
    Screenshot("journey_add_results");
}

TEST_F(StationExecutionTest, AResultTheServerRefusesMarksNothingAndKeepsTheFocus) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ITreeGridRow* leds = ElementRow("Functional", "2");
    ClickCell(TestsGrid(), leds, Tests::kDescription);
    std::string summary = LabelText("Label_TestSummary");
    std::vector<std::string> before = PortalResults("0900000A1B2C3D01");
    QueryDatabase(server_->Database(),
                  "CREATE TRIGGER RefuseResults BEFORE INSERT ON EPM_TestResult "
                  "BEGIN SELECT RAISE(ABORT, 'results are closed'); END");
    Click(Button("Button_AddPass"));
    QueryDatabase(server_->Database(), "DROP TRIGGER RefuseResults");

    EXPECT_EQ(PortalResults("0900000A1B2C3D01"), before);
    EXPECT_EQ(TestsGrid().FocusedRow(), leds);
    EXPECT_EQ(leds->Text(Tests::kTestResult), "");
    EXPECT_EQ(leds->ChildCount(), 0);
    EXPECT_EQ(LabelText("Label_TestSummary"), summary);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_TRUE(Button("Button_AddPass")->isEnabled()) << "the operator may try again";
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("\"Pass\" of the test \"LED Walk\" was not recorded"),
              std::string::npos)
        << Errors()[0];
    Screenshot("journey_result_refused");
}

TEST_F(StationExecutionTest, AResultRecordedWithoutConfirmationMarksTheRow) {
    const struct {
        const char* Element;
        const char* Result;
        const char* Mark;
        const char* NextElement;
    } cases[] = {
        {"1", "Pass", "Passed", "Check the user LEDs"},
        {"2", "fail", "Failed", "Configure the FPGA"},
        {"2", "pASS", "Passed", "Configure the FPGA"},
    };
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    std::string summary = LabelText("Label_TestSummary");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        ITreeGridRow* row = ElementRow("Functional", c.Element);
        ClickCell(TestsGrid(), row, Tests::kDescription);
        size_t results = PortalResults("0900000A1B2C3D01").size();
        form_->RecordResult(W(c.Result), form_->TestsFrame()->FocusedTest().Get(),
                            /*confirm=*/false);
        EXPECT_EQ(row->Text(Tests::kTestResult), c.Mark);
        EXPECT_EQ(FocusedElement(), c.NextElement);
        EXPECT_EQ(PortalResults("0900000A1B2C3D01").size(), results + 1);
        EXPECT_EQ(LabelText("Label_TestSummary"), summary) << "the programme is not rebuilt";
        EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    }
    EXPECT_TRUE(Errors().empty());
    Screenshot("journey_result_without_confirmation");
}

TEST_F(StationExecutionTest, DownloadLabelsNameTheFileAndItsDevice) {
    const struct {
        const char* Index;
        const char* Hard;
        const char* Soft;
        bool CanDownload;
    } cases[] = {
        {"3", "Download kx2_cpld.bin To CPLD", "", true},
        {"2", "", "Download monitor.elf To MCU", true},
        {"1", "", "", false},
    };
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        ClickCell(TestsGrid(), ElementRow("Programming", c.Index), Tests::kDescription);
        EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), c.Hard);
        EXPECT_EQ(LabelText("Label_DownloadFile_Soft"), c.Soft);
        EXPECT_EQ(Button("Button_ProgramDevice")->isEnabled(), c.CanDownload);
    }
    // A manual test has nothing to download.
    ClickCell(TestsGrid(), ElementRow("Functional", "1"), Tests::kDescription);
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "");
    EXPECT_FALSE(Button("Button_ProgramDevice")->isEnabled());

    // Without the board that carries the CPLD.
    nlohmann::json bench = StationBench(kDemoBoardChain);
    bench["boards"].erase(1);
    UseBench(bench);
    ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "kx2_cpld.bin (No Valid Device)");
    EXPECT_FALSE(Button("Button_ProgramDevice")->isEnabled());

    // An attachment the portal does not hold.
    QueryDatabase(server_->Database(),
                  "UPDATE EPM_TestElement SET DownloadFilename_Hard = 'missing.bin' "
                  "WHERE DownloadFilename_Hard = 'kx2_cpld.bin'");
    Click(Button("Button_ReloadObjects"));
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "No attachment for download file: missing.bin");
    // The file is named for a present device: a download is offered, and
    // tells what is missing.
    ASSERT_TRUE(Button("Button_ProgramDevice")->isEnabled());
    size_t programmed = Journal("program").size();
    Click(Button("Button_ProgramDevice"));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("missing.bin"), std::string::npos) << Errors()[0];
    EXPECT_EQ(Journal("program").size(), programmed);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    Screenshot("journey_download_labels");
    QueryDatabase(server_->Database(),
                  "UPDATE EPM_TestElement SET DownloadFilename_Hard = 'kx2_cpld.bin' "
                  "WHERE DownloadFilename_Hard = 'missing.bin'");
}

TEST_F(StationExecutionTest, DownloadNowProgramsTheDeviceOnTheBench) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
    ASSERT_TRUE(Button("Button_ProgramDevice")->isEnabled());
    size_t before = Journal("program").size();
    Click(Button("Button_ProgramDevice"));
    std::vector<nlohmann::json> programmed = Journal("program");
    ASSERT_EQ(programmed.size(), before + 1);
    EXPECT_EQ(programmed.back()["designator"], "CPLD");
    EXPECT_EQ(programmed.back()["programmed"], true);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_EQ(FocusedElement(), "Program the CPLD") << "a download records nothing";
    EXPECT_TRUE(Errors().empty());
    Screenshot("journey_download_now");
}

TEST_F(StationExecutionTest, AFailingDownloadIsToldAndTheStationGoesOn) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
    ASSERT_TRUE(Button("Button_ProgramDevice")->isEnabled());
    // The board with the CPLD is unplugged after the element was focused.
    nlohmann::json bench = StationBench(kDemoBoardChain);
    bench["boards"].erase(1);
    UseBench(bench);
    size_t before = Journal("program").size();
    Click(Button("Button_ProgramDevice"));

    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("CPLD"), std::string::npos) << Errors()[0];
    EXPECT_EQ(Journal("program").size(), before);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "kx2_cpld.bin (No Valid Device)");
    EXPECT_FALSE(Button("Button_ProgramDevice")->isEnabled());
    Screenshot("journey_download_failed");

    // The station goes on: the element of the other chain downloads.
    ClickCell(TestsGrid(), ElementRow("Programming", "2"), Tests::kDescription);
    EXPECT_TRUE(Button("Button_ProgramDevice")->isEnabled());
    EXPECT_TRUE(Button("Button_ScanQuendles")->isEnabled());
}

// ---- 1-Wire ----

class StationOneWireTest : public StationJourneyTest {
protected:
    static onewire_sim::TChip Programmed(uint64_t serial) {
        return ChipWithRecord(onewire_sim::kFamilyDs2406, serial, "QB-KX2", 12, 1);
    }
    // Set up before the form, whose 1-Wire manager takes the port.
    TTemporaryPort port_;
};

TEST_F(StationOneWireTest, DirectScanFindsTheChipsAndRegistersABoard) {
    onewire_sim::TPortState state;
    state.Chips = {Programmed(0x5001), onewire_sim::NewChip(onewire_sim::kFamilyDs2406, 0x5002)};
    port_.Save(state);
    std::string programmed = onewire_sim::RomText(state.Chips[0].Rom);

    Click(Button("Button_ScanOneWire"));
    EXPECT_EQ(BoardsGrid().BandCaption(0).toStdString(), "1-Wire Data From Adpater");
    ASSERT_EQ(BoardsGrid().RowCount(), 2);
    ITreeGridRow* row = BoardRow(programmed);
    EXPECT_EQ(row->Text(Boards::kClassIdScan), "QB-KX2");
    EXPECT_EQ(row->Text(Boards::kBatchIdScan), "AB-0000012");
    EXPECT_EQ(Shown(row, Boards::kModifiedBySF).Background, kStationRed);
    EXPECT_FALSE(Button("Button_RegisterBoard")->isEnabled());

    // A blank chip has no kind to register.
    FocusBoard(onewire_sim::RomText(state.Chips[1].Rom));
    EXPECT_FALSE(Button("Button_RegisterBoard")->isEnabled());

    FocusBoard(programmed);
    ASSERT_TRUE(Button("Button_RegisterBoard")->isEnabled());
    Click(Button("Button_RegisterBoard"));
    row = BoardRow(programmed);
    EXPECT_EQ(row->Text(Boards::kModifiedBySF), "operator");
    EXPECT_EQ(row->Text(Boards::kClassIdSF), "QB-KX2");
    EXPECT_FALSE(row->Text(Boards::kGuid).empty());
    // The focused row, brightened.
    EXPECT_EQ(Shown(row, Boards::kModifiedBySF).Background, Brightened(kServerBackground));
    EXPECT_FALSE(Button("Button_RegisterBoard")->isEnabled());
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_TRUE(Errors().empty());
    Screenshot("journey_one_wire_register");
}

// ---- the automatic run ----

// The demonstration programme of the test board TB-BIST, run on the
// demonstration bench whose BIST device starts its self test, reports a
// pass for its memory and a deliberate failure for its clocks. The board is
// the lone TB-BIST identity chip on the 1-Wire port (with other chips beside
// it, a test board's chip is the adapter's own and no board).
class StationRunTest : public StationExecutionTest {
protected:
    // Puts the portal's data back when the test ends, also after a failure.
    struct TAtEnd {
        std::function<void()> Undo;
        ~TAtEnd() { Undo(); }
    };
    // The element rows' tests in the programme's order.
    static inline const std::vector<std::string> kElements = {
        "Identity Chip", "Registration", "Self Test Start", "BIST Memory", "BIST Clocks"};
    static inline const std::vector<std::string> kSelfTest = {"Self Test Start", "BIST Memory",
                                                              "BIST Clocks"};

    // Every status text painted, and what the element rows showed when the
    // run began to confirm its results with the server.
    class TRunWatch : public QObject {
    public:
        TRunWatch(QLabel* status, TBandedTreeGrid& tests) : status_(status), tests_(tests) {
            status->installEventFilter(this);
        }
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                std::string text = status_->text().toStdString();
                Statuses.push_back(text);
                if (text == "Confirming Results with Server...") {
                    AtConfirmation = Marks(tests_);
                }
            }
            return false;
        }
        bool Painted(const std::string& text) const {
            return std::find(Statuses.begin(), Statuses.end(), text) != Statuses.end();
        }
        std::vector<std::string> Statuses;
        std::vector<std::string> AtConfirmation;

    private:
        QLabel* status_;
        TBandedTreeGrid& tests_;
    };

    // The result cells of the element rows, stage by stage.
    static std::vector<std::string> Marks(TBandedTreeGrid& tests) {
        std::vector<std::string> marks;
        for (int i = 0; i < tests.RowCount(); ++i) {
            ITreeGridRow* stage = tests.Row(i);
            for (int j = 0; j < stage->ChildCount(); ++j) {
                marks.push_back(stage->Child(j)->Text(Tests::kTestResult));
            }
        }
        return marks;
    }

    static nlohmann::json DemoBench() {
        std::ifstream file(OSTREL_DEMO_BENCH);
        return nlohmann::json::parse(file);
    }

    // Leaves the kind's programme without its identification stage (or puts
    // it back), and reloads the production data.
    void WithoutIdentification(bool without) {
        const std::string kind = "(SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'TB-BIST')";
        QueryDatabase(server_->Database(),
                      without ? "UPDATE EPM_TestStage SET BoardKindGUID = 'aside' WHERE "
                                "StageName = 'Identification' AND BoardKindGUID = " +
                                    kind
                              : "UPDATE EPM_TestStage SET BoardKindGUID = " + kind +
                                    " WHERE BoardKindGUID = 'aside'");
        Click(Button("Button_ReloadObjects"));
    }

    // The operator scans the kind's barcode, scans the 1-Wire port with the
    // board's chip, focuses the board and, when asked to, registers it.
    std::string PlaceBoard(uint64_t serial, bool registered) {
        onewire_sim::TChip chip =
            ChipWithRecord(onewire_sim::kFamilyDs2406, serial, "TB-BIST", 31, 1);
        onewire_sim::TPortState state;
        state.Chips = {chip};
        port_.Save(state);
        UseBench(DemoBench());
        ClickAndScan("TB-BIST");
        Click(Button("Button_ScanOneWire"));
        std::string rom = onewire_sim::RomText(chip.Rom);
        FocusBoard(rom);
        if (registered) {
            Click(Button("Button_RegisterBoard"));
            EXPECT_FALSE(BoardRow(rom)->Text(Boards::kGuid).empty());
        }
        EXPECT_EQ(LabelText("Label_Tests"), "Test Program for TB-BIST [" + rom + "]");
        EXPECT_TRUE(Button("Button_RunAutomaticProductionSteps")->isVisible());
        return rom;
    }
    std::string FocusedBoardId() { return Utf8(form_->FocusedBoard(), &IEPM_Board::GetUniqueID); }
    std::vector<std::string> ElementResults(const std::vector<std::string>& elements) {
        std::vector<std::string> results;
        for (const std::string& test : elements) {
            ITreeGridRow* row = TestRow(Tests::kDescription, test, kTypeTestElement);
            results.push_back(row != nullptr ? row->Text(Tests::kTestResult) : "(no row)");
        }
        return results;
    }

    TTemporaryPort port_;
};

TEST_F(StationRunTest, TheRunRecordsEachAutomaticElementUpToTheDeliberateFailure) {
    WithoutIdentification(true);
    TAtEnd restore([this] { WithoutIdentification(false); });
    std::string rom = PlaceBoard(0x5031, /*registered=*/true);
    TRunWatch watch(Find<QLabel>("Label_ConnectionStatus"), TestsGrid());
    Click(Button("Button_RunAutomaticProductionSteps"));

    // The marks the run drew, as they stood when it began to confirm.
    EXPECT_EQ(watch.AtConfirmation, (std::vector<std::string>{"Passed", "Passed", "Failed"}));
    EXPECT_TRUE(watch.Painted("Registering Test Result..."));
    // Rebuilt from the portal: the results replace the marks.
    EXPECT_EQ(ElementResults(kSelfTest), (std::vector<std::string>{"Pass", "Pass", "Fail"}));
    EXPECT_EQ(PortalResults(rom),
              (std::vector<std::string>{"BIST Clocks: Fail", "BIST Memory: Pass",
                                        "Self Test Start: Pass"}));
    EXPECT_EQ(FocusedBoardId(), rom);
    // What the bench's devices were asked.
    std::vector<nlohmann::json> started = Journal("initiate-test");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["designator"], "BIST");
    EXPECT_EQ(started[0]["started"], true);
    std::vector<nlohmann::json> read = Journal("read-test-result");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]["test"], 1);
    EXPECT_EQ(read[1]["test"], 2);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_TRUE(Button("Button_RunAutomaticProductionSteps")->isEnabled());
    Screenshot("journey_automatic_run");
}

TEST_F(StationRunTest, AFailingOneWireProgrammingStepRecordsNothing) {
    // The lone chip carries its identity already and no blank chip waits:
    // there is nothing to program.
    std::string rom = PlaceBoard(0x5032, /*registered=*/false);
    std::string port = port_.Text();
    TRunWatch watch(Find<QLabel>("Label_ConnectionStatus"), TestsGrid());
    Click(Button("Button_RunAutomaticProductionSteps"));

    EXPECT_EQ(watch.AtConfirmation,
              (std::vector<std::string>{"Running", "Pending", "Pending", "Pending", "Pending"}));
    EXPECT_FALSE(watch.Painted("Registering Test Result..."));
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_EQ(ElementResults(kElements), std::vector<std::string>(kElements.size(), ""))
        << "the rebuild took the marks away";
    EXPECT_TRUE(Journal("initiate-test").empty()) << "the run stopped";
    EXPECT_EQ(port_.Text(), port);
    EXPECT_EQ(FocusedBoardId(), rom);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    Screenshot("journey_automatic_run_stopped");
}

TEST_F(StationRunTest, TheRunPassesOverAManualTestBetweenAutomaticElements) {
    const std::string element = " WHERE Description = 'Start the self test'";
    QueryDatabase(server_->Database(), "UPDATE EPM_TestElement SET Kind = 1" + element);
    WithoutIdentification(true);
    TAtEnd restore([&] {
        QueryDatabase(server_->Database(), "UPDATE EPM_TestElement SET Kind = 4" + element);
        WithoutIdentification(false);
    });
    std::string rom = PlaceBoard(0x5033, /*registered=*/true);
    TRunWatch watch(Find<QLabel>("Label_ConnectionStatus"), TestsGrid());
    Click(Button("Button_RunAutomaticProductionSteps"));

    // The manual test's row is neither marked nor recorded.
    EXPECT_EQ(watch.AtConfirmation, (std::vector<std::string>{"", "Passed", "Failed"}));
    EXPECT_EQ(PortalResults(rom),
              (std::vector<std::string>{"BIST Clocks: Fail", "BIST Memory: Pass"}));
    EXPECT_TRUE(Journal("initiate-test").empty());
}

TEST_F(StationRunTest, ARunOverAProgrammeWithoutTestElementsOnlyConfirms) {
    std::string rom = PlaceBoard(0x5034, /*registered=*/true);
    // The kind's stages go away after its programme was shown.
    const std::string kind = "(SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'TB-BIST')";
    QueryDatabase(server_->Database(),
                  "UPDATE EPM_TestStage SET BoardKindGUID = 'gone' WHERE BoardKindGUID = " + kind);
    TAtEnd restore([&] {
        QueryDatabase(server_->Database(), "UPDATE EPM_TestStage SET BoardKindGUID = " + kind +
                                               " WHERE BoardKindGUID = 'gone'");
        Click(Button("Button_ReloadObjects"));
    });
    Click(Button("Button_ReloadObjects"));
    Click(Button("Button_ScanOneWire"));
    FocusBoard(rom);
    ASSERT_EQ(TestsGrid().RowCount(), 0);
    ASSERT_TRUE(Button("Button_RunAutomaticProductionSteps")->isVisible());
    std::string port = port_.Text();
    TRunWatch watch(Find<QLabel>("Label_ConnectionStatus"), TestsGrid());
    Click(Button("Button_RunAutomaticProductionSteps"));

    EXPECT_TRUE(watch.Painted("Confirming Results with Server..."));
    EXPECT_FALSE(watch.Painted("Registering Test Result..."));
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_EQ(port_.Text(), port) << "the 1-Wire port was not touched";
    EXPECT_TRUE(Journal("initiate-test").empty());
    EXPECT_TRUE(Journal("read-test-result").empty());
    EXPECT_EQ(FocusedBoardId(), rom);
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
}

// ---- faults ----

TEST_F(StationJourneyTest, APictureFileThatIsNoPictureClearsThePicture) {
    // The portal holds bytes that are no picture as the multimeter's.
    QueryDatabase(server_->Database(),
                  "UPDATE PRT_Attachment SET Content = X'6E6F742061207069637475726521' "
                  "WHERE AttachmentName = 'Multimeter.jpg'");
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    ASSERT_TRUE(Picture()->HasPicture());
    ClickCell(TestsGrid(), ResultRow("TR-0000002"), Tests::kTestResultNo);
    auto* tabs = Find<QTabBar>("Tabset_TestInfo");
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    TBandedTreeGrid& grid = Grid("Grid_Equipment");
    ClickCell(grid, FindRow(grid, 0, "Multimeter"), 0);
    EXPECT_FALSE(Picture()->HasPicture());
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");

    ClickCell(grid, FindRow(grid, 0, "Scope"), 0);
    EXPECT_TRUE(Picture()->HasPicture());
}

TEST_F(StationJourneyTest, ABoardOfAKindTheFactoryDoesNotKnowShowsNoProgramme) {
    UseBench(StationBench("UniqueId_QL=0900000A1B2C3D01|ClassId_QL=QB-KX2|BatchId_QL=C|"
                          "VendorId_QL=1|PlugInCount=1|PlugIn0=P0|UniqueId_P0=0900000A1B2C3F99|"
                          "ClassId_P0=QB-ZZ9|BatchId_P0=15|VendorId_P0=1"));
    Click(Button("Button_ScanQuendles"));
    ASSERT_EQ(BoardsGrid().RowCount(), 2);
    FocusBoard("0900000A1B2C3D01");
    ASSERT_TRUE(Picture()->HasPicture());
    const std::string summary = LabelText("Label_TestSummary");
    ASSERT_FALSE(summary.empty());

    FocusBoard("0900000A1B2C3F99");
    EXPECT_FALSE(Picture()->HasPicture()) << "the last kind's picture stays beside the board";
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for QB-ZZ9 [0900000A1B2C3F99]");
    EXPECT_EQ(LabelText("Label_AssemblyBatches"), "Open QB-ZZ9 Batches");
    EXPECT_EQ(TestsGrid().RowCount(), 0);
    EXPECT_EQ(LabelText("Label_TestSummary"), summary);
    EXPECT_FALSE(Find<QLabel>("Label_OpenBoardKind")->isEnabled());
    EXPECT_FALSE(Button("Button_AddPass")->isEnabled());
    EXPECT_TRUE(Errors().empty());
    Screenshot("journey_unknown_board_kind");
}

// Last in the suite: the portal goes away and comes back on another port.
TEST_F(StationJourneyTest, APortalThatStopsAnsweringLeavesTheStationWorking) {
    ScanQuendles();
    FocusBoard("0900000A1B2C3D01");
    server_->Kill(SIGKILL);

    UseBench(StationBench(kDemoBoardChain));
    Click(Button("Button_ScanQuendles"));
    EXPECT_FALSE(Errors().empty()) << "the failed look-up is told";
    EXPECT_EQ(BoardsGrid().RowCount(), 5) << "the scanned boards stay";
    EXPECT_NE(LabelText("Label_ConnectionStatus"), "Retrieving Board Details from Server...");
    EXPECT_TRUE(Button("Button_ScanQuendles")->isEnabled());

    // The station still answers: a scanned kind shows its programme.
    ClickAndScan("QB-KX2");
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program for QB-KX2");
    EXPECT_EQ(TestsGrid().RowCount(), 3);
    Screenshot("journey_portal_gone");
    server_->Start();
}

} // namespace
} // namespace ostrel::testing
