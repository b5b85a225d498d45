// The board information dialog as an operator uses it: the real dialog,
// offscreen, driven by clicks and key presses, against the demonstration
// factory on a real epm-server and a simulated FPGA bench. Each journey
// saves a screenshot of the dialog at its end into the build folder.
#include "production/host_client.h"
#include "production/record_access.h"
#include "station/board_information_form.h"
#include "station/form_widgets.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"
#include "station/station_colors.h"
#include "tests/production/station_fixture.h"
#include "tests/station/demo_board_chain.h"
#include "tests/station/grid_operator.h"
#include "tests/station/painted_texts.h"
#include "tests/station/screenshots.h"
#include "tests/station/station_host.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>
#include <functional>

namespace ostrel::testing {
namespace {

using Boards = TProductionBoardsFrame;
using Tests = TProductionTestsFrame;

class BoardInformationTest : public StationTest {
protected:
    // The base set-up runs first. The host is then made from the shared controller and the server,
    // and installed as the host client. The bench gets the demonstration chain, so a scan finds
    // the demonstration boards unless a test replaces the bench.
    void SetUp() override {
        StationTest::SetUp();
        stationHost_ = OperatorHost(Ostrel(), *server_);
        SetHostClient(stationHost_.Get());
        UseBench(StationBench(kDemoBoardChain));
    }
    // The dialog is destroyed first, while the host and controller it was given still exist, and
    // before anything the base tear-down releases.
    void TearDown() override {
        dialog_.reset();
        StationTest::TearDown();
    }

    // Opens the dialog as the "Configure" process does, with no owner, on
    // the host and controller given.
    void Open(IClient* client, TOstrel& controller) {
        // Assigning destroys any dialog that an earlier pass of a test's loop opened, so each pass
        // starts from a fresh dialog.
        dialog_ = std::make_unique<TBoardInformationForm>(client, controller, nullptr);
        dialog_->open();
        // Making it the active window lets key presses such as Escape and Return reach it. Waiting
        // for exposure makes sure the mouse clicks land on a shown widget.
        QApplication::setActiveWindow(dialog_.get());
        // A failed wait returns only from this helper, and the test goes on with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        // The dialog's own steps after being shown.
        QApplication::sendPostedEvents();
        // Posted events are delivered and then processed, so the work the dialog queues when shown
        // is done before a test reads any label.
        QApplication::processEvents();
    }
    void Open() { Open(stationHost_.Get(), Ostrel()); }

    // A missing child records a failure naming it, but null is still returned. The wrappers below
    // dereference it at once, so a misnamed widget ends the test right after that failure.
    template <class T> T* Find(const char* name) {
        T* found = dialog_->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    QLabel* Label(const char* name) { return Find<QLabel>(name); }
    std::string LabelText(const char* name) { return Label(name)->text().toStdString(); }
    TPictureBox* Picture() { return Find<TPictureBox>("Image_Board"); }
    TBandedTreeGrid& BoardsGrid() { return *dialog_->BoardsFrame()->MainGrid(); }
    TBandedTreeGrid& TestsGrid() { return *dialog_->TestsFrame()->MainGrid(); }
    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    ITreeGridRow* BoardRow(const std::string& uniqueId) {
        return ScannedBoardRow(BoardsGrid(), uniqueId);
    }
    void FocusBoard(const std::string& uniqueId) {
        FocusScannedBoard(BoardsGrid(), fakes_.Clock, uniqueId);
    }
    // The element row of a stage, by the stage's description and the
    // element's index.
    ITreeGridRow* ElementRow(const std::string& stage, const std::string& index) {
        ITreeGridRow* stageRow = FindRow(TestsGrid(), Tests::kDescription, stage);
        EXPECT_NE(stageRow, nullptr) << stage;
        // The null check lets a missing stage fall through to the failure below. Index texts are
        // compared as strings, so ("Programming", "3") picks the child whose index column reads
        // "3".
        for (int i = 0; stageRow != nullptr && i < stageRow->ChildCount(); ++i) {
            if (stageRow->Child(i)->Text(Tests::kIndex) == index) {
                return stageRow->Child(i);
            }
        }
        ADD_FAILURE() << stage << " " << index;
        return nullptr;
    }
    // An empty result from SaveScreenshot counts as a picture not saved.
    void Screenshot(const char* name) { EXPECT_FALSE(SaveScreenshot(*dialog_, name).isEmpty()); }

    ComPtr<TStationHost> stationHost_;
    std::unique_ptr<TBoardInformationForm> dialog_;
};

// The state before any scan: no boards, no picture, no file chosen, and Download Now disabled. The
// leading space in " Download Now" is part of the expected caption.
TEST_F(BoardInformationTest, OpensWithItsCaptionsAndNothingToDownload) {
    Open();
    EXPECT_EQ(dialog_->windowTitle().toStdString(), "Registered Board Information");
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_EQ(TextColor(Label("Label_ConnectionStatus")), kStationGreen);
    EXPECT_EQ(LabelText("Label_Tests"), "Test Program");
    EXPECT_EQ(LabelText("Label_TestSummary"), "");
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "");
    EXPECT_EQ(LabelText("Label_DownloadFile_Soft"), "");
    EXPECT_EQ(Button("Button_ScanQuendles")->text().toStdString(), "Scan Quendles");
    EXPECT_TRUE(Button("Button_ScanQuendles")->isEnabled());
    EXPECT_EQ(Button("Button_ProgramDevice")->text().toStdString(), " Download Now");
    EXPECT_FALSE(Button("Button_ProgramDevice")->isEnabled());
    EXPECT_EQ(Button("Button_Close")->text().toStdString(), "Close");
    EXPECT_EQ(BoardsGrid().RowCount(), 0);
    EXPECT_FALSE(Picture()->HasPicture());
}

// Each case fixes how the station starts and the exact sequence of status texts the scan must
// paint. For example, "signed in by the scan" starts signed out, makes one sign-in attempt,
// downloads, and ends "Signed in as operator".
TEST_F(BoardInformationTest, ScanQuendlesLoadsTheDataThenReadsTheChain) {
    enum class TStart { SignedIn, SignedOut, WrongPassword, NoPortal };
    const struct {
        const char* Name;
        TStart Start;
        int SignInAttempts;
        bool Downloads;
        std::vector<std::string> Progress;
        const char* Status;
        const char* RegisteredBy;
    } cases[] = {
        {"signed in",
         TStart::SignedIn,
         0,
         true,
         {"Downloading...", "Ready", "Reading from Quendle...",
          "Retrieving Board Details from Server..."},
         "Signed in as operator",
         "editor"},
        {"signed in by the scan",
         TStart::SignedOut,
         1,
         true,
         {"Signing In...", "Downloading...", "Ready", "Reading from Quendle...",
          "Retrieving Board Details from Server..."},
         "Signed in as operator",
         "editor"},
        {"sign-in refused",
         TStart::WrongPassword,
         1,
         false,
         {"Signing In...", "Reading from Quendle...", "Retrieving Board Details from Server..."},
         "Not signed in",
         ""},
        {"host without a portal connection",
         TStart::NoPortal,
         0,
         false,
         {"Reading from Quendle...", "Retrieving Board Details from Server..."},
         "Not signed in",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Attempt count and password are restored on every pass, because an earlier pass may have
        // changed them.
        stationHost_->Portal->SignInAttempts = 0;
        stationHost_->Portal->Password = server_->Password("operator");
        if (c.Start != TStart::SignedIn) {
            connection_->SignOut();
        }
        if (c.Start == TStart::WrongPassword) {
            stationHost_->Portal->Password = "not the password";
        }
        // Only the no-portal case opens on the base fixture's host rather than the station host.
        // So no sign-in is tried, the attempt count stays 0 and nothing downloads.
        IClient* client =
            c.Start == TStart::NoPortal ? static_cast<IClient*>(host_.Get()) : stationHost_.Get();
        Open(client, Ostrel());
        // Recording starts before the click, so every text painted during the scan is kept, not
        // only the last one.
        TPaintedTexts painted(Label("Label_ConnectionStatus"));
        Click(Button("Button_ScanQuendles"));

        EXPECT_TRUE(painted.ShowedInOrder(c.Progress)) << ::testing::PrintToString(painted.Texts);
        EXPECT_EQ(painted.Showed("Downloading..."), c.Downloads);
        EXPECT_FALSE(painted.Showed("Failed to Download"));
        EXPECT_EQ(stationHost_->Portal->SignInAttempts, c.SignInAttempts);
        EXPECT_EQ(LabelText("Label_ConnectionStatus"), c.Status);
        EXPECT_EQ(BoardsGrid().BandCaption(0).toStdString(), "1-Wire Data From Quendle");
        // Sorted first, since only which boards were scanned is checked, not their grid order.
        std::vector<std::string> scanned = ColumnTexts(BoardsGrid(), Boards::kUniqueIdScan);
        std::sort(scanned.begin(), scanned.end());
        EXPECT_EQ(scanned, (std::vector<std::string>{"0900000A1B2C3D01", "0900000A1B2C3D02",
                                                     "0900000A1B2C3D03", "0900000A1B2C3E77",
                                                     "0900000A1B2C3E78"}));
        // The registering user is filled in only in the cases that downloaded the data; otherwise
        // the column stays empty.
        EXPECT_EQ(BoardRow("0900000A1B2C3D01")->Text(Boards::kModifiedBySF), c.RegisteredBy);
        // No board is focused yet, so the test programme grid stays empty.
        EXPECT_EQ(TestsGrid().RowCount(), 0);
        EXPECT_TRUE(Button("Button_ScanQuendles")->isEnabled());
        if (c.Start == TStart::WrongPassword) {
            Screenshot("board_information_sign_in_refused");
        }
    }
    // The refused sign-in was only the host's dialog: nothing was told.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BoardInformationTest, WithoutTheCacheLibraryTheDownloadFailsAndTheScanIsTold) {
    // A library file name that is not there. The controller made on it fails the download, while
    // the host and its sign-in stay as set up.
    TPortalCacheLibrary absent("libportalcache-absent.so");
    ComPtr<TOstrel> offline(new TOstrel(absent, korvid_));
    Open(stationHost_.Get(), *offline);
    TPaintedTexts painted(Label("Label_ConnectionStatus"));
    Click(Button("Button_ScanQuendles"));
    EXPECT_TRUE(
        painted.ShowedInOrder({"Downloading...", "Failed to Download", "Reading from Quendle..."}))
        << ::testing::PrintToString(painted.Texts);
    // After the failed download, "Ready" is never painted.
    EXPECT_FALSE(painted.Showed("Ready"));
    // The chain is read, but without the library no board record can be
    // made: told, and the dialog goes on.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("portal cache library is not available"), std::string::npos)
        << Errors()[0];
    EXPECT_EQ(BoardsGrid().RowCount(), 0);
    // The failed download leaves the connection status as it was.
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    EXPECT_TRUE(Button("Button_ScanQuendles")->isEnabled());
    Screenshot("board_information_failed_download");
}

TEST_F(BoardInformationTest, FocusingABoardShowsItsPictureAndProgramme) {
    // 0900000A1B2C3E78 carries a class no board kind of the factory has.
    std::string chain = kDemoBoardChain;
    // 17 is the length of "ClassId_P2=DB-IO8", so exactly that text is replaced. The bench is
    // swapped before the dialog opens and scans.
    chain.replace(chain.find("ClassId_P2=DB-IO8"), 17, "ClassId_P2=ZZ-NONE");
    UseBench(StationBench(chain));
    Open();
    Click(Button("Button_ScanQuendles"));
    const struct {
        const char* UniqueId;
        const char* Title;
        bool Picture;
        std::vector<std::string> Stages;
    } boards[] = {
        {"0900000A1B2C3D01",
         "Test Program for QB-KX2 [0900000A1B2C3D01]",
         true,
         {"Identification", "Functional", "Programming"}},
        // Unknown to the server: no kind by GUID and so no picture, but the
        // controller finds the kind by its name for the programme.
        {"0900000A1B2C3D03",
         "Test Program for QB-KX2 [0900000A1B2C3D03]",
         false,
         {"Identification", "Functional", "Programming"}},
        {"0900000A1B2C3E78", "Test Program for ZZ-NONE [0900000A1B2C3E78]", false, {}},
    };
    // For each board, focusing it sets the title, picture and stage list. The last board gets no
    // stages at all because its class matches no board kind.
    for (const auto& board : boards) {
        SCOPED_TRACE(board.UniqueId);
        FocusBoard(board.UniqueId);
        EXPECT_EQ(LabelText("Label_Tests"), board.Title);
        EXPECT_EQ(Picture()->HasPicture(), board.Picture);
        EXPECT_EQ(ColumnTexts(TestsGrid(), Tests::kDescription), board.Stages);
        EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    }
    // The summary belongs to the focused board, so the first board is focused again after the loop
    // left the last one focused. Its record gives 2 of 7 tests run with 1 failure, shown in red.
    FocusBoard("0900000A1B2C3D01");
    EXPECT_EQ(LabelText("Label_TestSummary"),
              "Testing is incomplete. 2 of 7 tests have been run with 1 failure");
    EXPECT_EQ(TextColor(Label("Label_TestSummary")), kStationRed);
    EXPECT_TRUE(Errors().empty());
    Screenshot("board_information_scan");
}

TEST_F(BoardInformationTest, DownloadNowPutsTheFocusedElementsFileOnTheBench) {
    Open();
    Click(Button("Button_ScanQuendles"));
    FocusBoard("0900000A1B2C3D01");
    // Element 3 names a hard file for the CPLD and element 2 a soft file for the MCU; either
    // enables Download Now. Element 1 names no file, so both labels clear and the button is
    // disabled.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        ClickCell(TestsGrid(), ElementRow("Programming", c.Index), Tests::kDescription);
        EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), c.Hard);
        EXPECT_EQ(LabelText("Label_DownloadFile_Soft"), c.Soft);
        EXPECT_EQ(Button("Button_ProgramDevice")->isEnabled(), c.CanDownload);
    }

    // The loop ended on element 1, so element 3 is selected again to have a file to download.
    ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
    // The journal length is taken before the click, so only the entry this download adds is
    // counted.
    size_t before = Journal("program").size();
    TPaintedTexts painted(Label("Label_ConnectionStatus"));
    Click(Button("Button_ProgramDevice"));
    std::vector<nlohmann::json> programmed = Journal("program");
    ASSERT_EQ(programmed.size(), before + 1);
    EXPECT_EQ(programmed.back()["designator"], "CPLD");
    EXPECT_EQ(programmed.back()["programmed"], true);
    EXPECT_TRUE(painted.Showed("Loading Programming Files..."));
    EXPECT_EQ(LabelText("Label_ConnectionStatus"), "Signed in as operator");
    // The label still names the file after the download.
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "Download kx2_cpld.bin To CPLD");
    EXPECT_TRUE(Errors().empty());
    Screenshot("board_information_download_now");

    // Without the board that carries the CPLD the file has no device.
    nlohmann::json bench = StationBench(kDemoBoardChain);
    // Index 1 removes the second board from the bench. No rescan follows: selecting element 3
    // again is enough for the label to show no valid device and for the button to be disabled.
    bench["boards"].erase(1);
    UseBench(bench);
    ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
    EXPECT_EQ(LabelText("Label_DownloadFile_Hard"), "kx2_cpld.bin (No Valid Device)");
    EXPECT_FALSE(Button("Button_ProgramDevice")->isEnabled());
}

// Each pass reaches the same point, with a downloadable element selected, before leaving by one of
// the two ways.
TEST_F(BoardInformationTest, CloseAndEscapeCancelTheDialogAndStartNothing) {
    const struct {
        const char* Name;
        std::function<void()> Leave;
    } ways[] = {
        {"Close", [this] { Click(Button("Button_Close")); }},
        {"Escape", [this] { QTest::keyClick(TestsGrid().View(), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        Open();
        Click(Button("Button_ScanQuendles"));
        FocusBoard("0900000A1B2C3D01");
        ClickCell(TestsGrid(), ElementRow("Programming", "3"), Tests::kDescription);
        // Download must be possible here, or "starts nothing" below would prove nothing.
        ASSERT_TRUE(Button("Button_ProgramDevice")->isEnabled());
        size_t programmed = Journal("program").size();
        // Return in the grid presses no button.
        QTest::keyClick(TestsGrid().View(), Qt::Key_Return);
        EXPECT_TRUE(dialog_->isVisible());

        // The spy is attached just before leaving, so it sees only the finish caused by Close or
        // Escape: exactly one, with the Rejected result.
        QSignalSpy finished(dialog_.get(), &QDialog::finished);
        way.Leave();
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Rejected);
        EXPECT_FALSE(dialog_->isVisible());
        EXPECT_EQ(Journal("program").size(), programmed);
        // Leaving programs no device and opens no browser page.
        EXPECT_EQ(fakes_.Browser.Opened.size(), 0u);
        // The scanned boards stay with the controller the station shares.
        EXPECT_EQ(Ostrel().ScannedBoards.size(), 5u);
    }
    EXPECT_TRUE(Errors().empty());
}

} // namespace
} // namespace ostrel::testing
