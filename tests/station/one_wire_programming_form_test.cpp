// The board identification dialog as an operator uses it: driven by clicks
// and key presses through reading, programming, identifying, scratching and
// registering 1-Wire boards, choosing the board type, and generating barcode
// identifiers; and opened from the test station. Each journey saves a
// screenshot of the dialog at its end.
#include "tests/station/one_wire_programming_fixture.h"

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;

// ---- reading ----

TEST_F(OneWireProgrammingFormTest, ReadingShowsTheChipsWithTheirRecordPages) {
    // The record is written to page 1 and then the first kPageSize bytes are zeroed, so page 0
    // reads as scratched and the dialog has to find the record behind it; the page cell then shows
    // "1" rather than "0" or "-".
    TChip retired = ChipWithRecord(kFamilyDs2406, 0x6102, "QB-KX2", 12, 1, /*page=*/1);
    std::fill(retired.Data.begin(), retired.Data.begin() + onewire_sim::kPageSize, 0);
    Open({Programmed(0x6101), retired, Blank(0x6103)});

    // Opening alone reads the adapter: DevicesRead is already true and the grid is filled without
    // any click on the read button.
    EXPECT_EQ(form_->windowTitle().toStdString(), "1-Wire Programming and Tracking");
    EXPECT_TRUE(form_->DevicesRead());
    EXPECT_EQ(Grid().BandCaption(0).toStdString(), "1-Wire Data");
    TGridView* view = Grid().View();
    EXPECT_TRUE(view->isColumnHidden(Boards::kModifiedBySF));
    EXPECT_TRUE(view->isColumnHidden(Boards::kModifiedDateSF));
    EXPECT_FALSE(view->isColumnHidden(Boards::kPageScan));
    // ASSERT rather than EXPECT, so a wrong row count stops the test before the Row lookups below
    // each add their own failure.
    ASSERT_EQ(Grid().RowCount(), 3);
    EXPECT_EQ(PageCell(Rom(Programmed(0x6101))), "0");
    EXPECT_EQ(PageCell(Rom(retired)), "1") << "the record behind the scratched page";
    EXPECT_EQ(PageCell(Rom(Blank(0x6103))), "-");
    EXPECT_EQ(Row(Rom(Programmed(0x6101)))->Text(Boards::kClassIdScan), "QB-KX2");

    // With three chips and no board type scanned, the 1-Wire panel is shown but programming,
    // zeroing and identifying each lack one of their conditions, named in the messages.
    EXPECT_TRUE(OneWirePanelShown());
    EXPECT_FALSE(BarcodePanelShown());
    EXPECT_TRUE(Enabled("Button_ReadOneWire"));
    EXPECT_FALSE(Enabled("Button_OneWireProgram")) << "no board type chosen";
    EXPECT_FALSE(Enabled("Button_OneWireFlush")) << "more than one chip";
    EXPECT_FALSE(Enabled("Button_OneWireIdentify")) << "no board focused";
    EXPECT_TRUE(Enabled("Button_RegisterBoard"));
    EXPECT_TRUE(Enabled("Button_GenerateUniqueID"));
    EXPECT_TRUE(Enabled("Button_PrintBarCode"));
    EXPECT_EQ(LabelText("Label_BoardRegistration"), "Board Registration Status...\r\nTest");

    // A chip taken off the adapter is gone at the next read.
    Port({Programmed(0x6101)});
    // The port is changed behind the dialog's back, so only an explicit read shows the removed
    // chips as gone; a single chip is then enough to enable zeroing.
    Click(Button("Button_ReadOneWire"));
    EXPECT_EQ(ColumnTexts(Grid(), Boards::kUniqueIdScan),
              std::vector<std::string>{Rom(Programmed(0x6101))});
    EXPECT_TRUE(Enabled("Button_OneWireFlush"));
    Screenshot("idform_read");

    // An empty adapter is a normal read, not a failure: the grid empties and the actions that need
    // chips turn off, yet no error is told.
    Port({});
    Click(Button("Button_ReadOneWire"));
    EXPECT_FALSE(form_->DevicesRead());
    EXPECT_EQ(Grid().RowCount(), 0);
    for (const char* name :
         {"Button_OneWireProgram", "Button_OneWireFlush", "Button_RegisterBoard"}) {
        EXPECT_FALSE(Enabled(name)) << name;
    }
    EXPECT_TRUE(Told(FakeOperatorMessages::Kind::Error).empty());
}

// ---- programming and registering ----

TEST_F(OneWireProgrammingFormTest, ProgrammingWritesOnlyBlankChipsThenTheyAreRegistered) {
    // The second chip already carries a record, so it must survive programming byte for byte; it
    // is kept to compare its data afterwards.
    TChip other = Programmed(0x6202);
    Open({Blank(0x6201), other});
    ScanBoardType("QB-KX2");
    EXPECT_EQ(Selected("List_BoardKinds"), "QB-KX2");
    EXPECT_EQ(Entries("List_AssemblyBatches"), std::vector<std::string>{"AB-0000012"});
    EXPECT_EQ(Selected("List_AssemblyBatches"), "AB-0000012");
    EXPECT_TRUE(Find<TPictureBox>("Image_Board")->HasPicture());
    ASSERT_TRUE(Enabled("Button_OneWireProgram"));

    // Declined: nothing is written.
    fakes_.Messages.ScriptedAnswers = {false};
    // The scripted "no" answers only this first confirmation, which names the blank chip's ROM;
    // its page 0 still holds the 32 bytes of 0xFF it was made with.
    Click(Button("Button_OneWireProgram"));
    ASSERT_EQ(Told(FakeOperatorMessages::Kind::Confirmation).size(), 1u);
    EXPECT_NE(Told(FakeOperatorMessages::Kind::Confirmation)[0].find(Rom(Blank(0x6201))),
              std::string::npos);
    EXPECT_EQ(PageBytes(Chip(0), 0), std::string(32, '\xFF'));

    // Every later confirmation is answered yes, so this click writes the record.
    fakes_.Messages.DefaultAnswer = true;
    Click(Button("Button_OneWireProgram"));
    // The written page decodes to the scanned class, batch 12 of the open batch AB-0000012 and
    // vendor 1, the same values Programmed puts on a chip.
    TIdentity written = DecodeIdentity(TConstIdentityPage(Chip(0).Data.data(), kIdentityPageSize));
    EXPECT_EQ(written.ClassId, "QB-KX2");
    EXPECT_EQ(written.BatchId, 12);
    EXPECT_EQ(written.VendorId, 1);
    EXPECT_EQ(Chip(1).Data, other.Data) << "a chip with a record is left alone";
    EXPECT_EQ(PageCell(Rom(Blank(0x6201))), "0");
    EXPECT_FALSE(Enabled("Button_OneWireProgram")) << "no blank chip left";

    // Both chips now hold records, so registering sends two boards; each lands on the server under
    // QB-KX2 and AB-0000012, and the grid's SF column for the pre-programmed chip is filled from
    // the server afterwards.
    ASSERT_TRUE(Enabled("Button_RegisterBoard"));
    Click(Button("Button_RegisterBoard"));
    EXPECT_EQ(Told(FakeOperatorMessages::Kind::Information),
              std::vector<std::string>{"Successfully Registered 2 Board(s)"});
    EXPECT_EQ(ServerBoard(Rom(Blank(0x6201))),
              std::make_pair(std::string("QB-KX2"), std::string("AB-0000012")));
    EXPECT_EQ(ServerBoard(Rom(other)),
              std::make_pair(std::string("QB-KX2"), std::string("AB-0000012")));
    EXPECT_EQ(Row(Rom(other))->Text(Boards::kClassIdSF), "QB-KX2");
    EXPECT_EQ(LabelText("Label_BoardRegistration"), "Successfully Registered 2 Board(s)");
    // Success turns the status label green and, with nothing left unregistered, disables the
    // button.
    EXPECT_EQ(TextColor(Find<QLabel>("Label_BoardRegistration")), QColor(20, 170, 20));
    EXPECT_FALSE(Enabled("Button_RegisterBoard")) << "every identified board is registered";
    EXPECT_TRUE(Told(FakeOperatorMessages::Kind::Error).empty());
    Screenshot("idform_one_wire_panel");
}

TEST_F(OneWireProgrammingFormTest, ABoardRegisteredMeanwhileIsToldAsRefused) {
    TChip chip = Programmed(0x6301);
    Open({chip});
    ASSERT_TRUE(Enabled("Button_RegisterBoard"));
    // Another station registers the board after this one read the chips.
    ComPtr<IEPM_Board> board = Ostrel().NewBoard();
    board->SetUniqueID(W(Rom(chip)));
    board->SetBoardKindName(W("QB-KX2"));
    ComPtr<IEPM_AssemblyBatch> batch = Ostrel().FindBatchByNumber(12);
    board->SetBoardBatchGUID(Text(batch, &IEPM_AssemblyBatch::GetGUID));
    board->SetBoardBatchName(Text(batch, &IEPM_AssemblyBatch::GetInstanceName));
    board->SetBoardKindGUID(
        Text(Ostrel().FindBoardKindByName(W("QB-KX2")), &IEPM_BoardKind::GetGUID));
    ASSERT_TRUE(Ostrel().RegisterBoard(board.Get()));

    // The server refuses the duplicate: the failure names the ROM after "Failed To Register
    // Board:", the summary still counts 0 boards, and the label turns red.
    Click(Button("Button_RegisterBoard"));
    EXPECT_EQ(Told(FakeOperatorMessages::Kind::Error),
              std::vector<std::string>{"Failed To Register Board:" + Rom(chip)});
    EXPECT_EQ(Told(FakeOperatorMessages::Kind::Information),
              std::vector<std::string>{"Successfully Registered 0 Board(s)"});
    EXPECT_EQ(TextColor(Find<QLabel>("Label_BoardRegistration")), QColor(255, 64, 64));
    EXPECT_FALSE(Enabled("Button_RegisterBoard")) << "the read after it finds the board";
}

TEST_F(OneWireProgrammingFormTest, SignedOutRegistersNothing) {
    Open({Programmed(0x6401)});
    // Signing out and reading again leaves registering disabled even though the chip holds an
    // unregistered record.
    connection_->SignOut();
    Click(Button("Button_ReadOneWire"));
    EXPECT_FALSE(Enabled("Button_RegisterBoard"));
}

// ---- identify and zero page ----

TEST_F(OneWireProgrammingFormTest, IdentifyBlinksTheFocusedBoardsIndicator) {
    // Chip 0 is blank and chip 1 programmed, so only chip 1 is an identified board; Identify stays
    // off until its row is focused.
    TChip chip = Programmed(0x6501);
    Open({Blank(0x6502), chip});
    EXPECT_FALSE(Enabled("Button_OneWireIdentify"));
    FocusBoard(Rom(chip));
    ASSERT_TRUE(Enabled("Button_OneWireIdentify"));
    // Only the PIO-A and PIO-B bits are compared, so other switch bits in the status byte do not
    // affect the check.
    const uint8_t before = Chip(1).SwitchStatus();
    EXPECT_EQ(before & (onewire_sim::kPioABit | onewire_sim::kPioBBit), onewire_sim::kPioBBit)
        << "the read switched the identified board's PIO-A on";

    // What the chip's switches are each time the dialog waits.
    std::vector<uint8_t> seen;
    // A repeating timer on the fake clock samples chip 1's two switch bits each time the dialog
    // lets kIdentifyBlinkInterval pass; it is stopped right after the click so later clock
    // advances add no samples.
    TimerId watch = fakes_.Clock.StartTimer(
        Form::kIdentifyBlinkInterval,
        [&] {
            seen.push_back(Chip(1).SwitchStatus() &
                           (onewire_sim::kPioABit | onewire_sim::kPioBBit));
        },
        /*repeat=*/true);
    Click(Button("Button_OneWireIdentify"));
    fakes_.Clock.StopTimer(watch);

    // Each blink is expected as two samples, both bits and then PIO-B alone, so with N blinks the
    // list holds 2N entries in that order.
    std::vector<uint8_t> blinks;
    for (int i = 0; i < Form::kIdentifyBlinks; ++i) {
        blinks.push_back(onewire_sim::kPioABit | onewire_sim::kPioBBit);
        blinks.push_back(onewire_sim::kPioBBit);
    }
    EXPECT_EQ(seen, blinks);
    // After blinking, the status byte is back to what the read left.
    EXPECT_EQ(Chip(1).SwitchStatus(), before) << "the switches are put back";
    EXPECT_EQ(Chip(0).SwitchStatus(), port_.Load().Chips[0].SwitchStatus());
    EXPECT_TRUE(Told(FakeOperatorMessages::Kind::Error).empty());
}

TEST_F(OneWireProgrammingFormTest, ZeroPageScratchesTheRecordOfALoneChip) {
    // Zeroing needs exactly one chip on the adapter; afterwards page 0 is 32 zero bytes, the page
    // cell shows "-" and the button turns off.
    Open({Programmed(0x6601)});
    ASSERT_TRUE(Enabled("Button_OneWireFlush"));
    Click(Button("Button_OneWireFlush"));
    EXPECT_EQ(PageBytes(Chip(0), 0), std::string(32, '\0'));
    EXPECT_EQ(PageCell(Rom(Programmed(0x6601))), "-");
    EXPECT_FALSE(Enabled("Button_OneWireFlush")) << "no data page left";
    EXPECT_TRUE(Told(FakeOperatorMessages::Kind::Error).empty());

    // A page that does not program is told.
    Port({Programmed(0x6602)});
    // The new chip is read first and the fault is saved after, so the read itself is not affected
    // by it.
    Click(Button("Button_ReadOneWire"));
    onewire_sim::TPortState failing = port_.Load();
    // Every attempt at the page fails.
    failing.Faults.FailProgramBlocks = 20;
    port_.Save(failing);
    Click(Button("Button_OneWireFlush"));
    // The failure is told once with a fixed text, and the record on page 0 is left in place.
    EXPECT_EQ(Told(FakeOperatorMessages::Kind::Error),
              std::vector<std::string>{"Failed to Zero page in device"});
    EXPECT_EQ(PageCell(Rom(Programmed(0x6602))), "0") << "the record stays";
}

// ---- the board type ----

TEST_F(OneWireProgrammingFormTest, TheScannedOrPickedTypeChoosesThePanel) {
    // No chips are needed here; only the board type, the panels and the lists are under test.
    Open({});
    // The prompt alone is no board type.
    QTest::keyClick(ScanEdit(), Qt::Key_Return);
    EXPECT_FALSE(form_->Timer_ScannedBarcode().Enabled());
    EXPECT_EQ(ScanEdit()->text().toStdString(), Form::kScanPrompt);
    EXPECT_TRUE(Entries("List_BoardKinds").empty());

    // Clicking into the edit clears the prompt; that change of text alone must not start the scan
    // timer.
    Click(ScanEdit());
    EXPECT_TRUE(ScanEdit()->text().isEmpty());
    EXPECT_FALSE(form_->Timer_ScannedBarcode().Enabled()) << "emptying the edit is no scan";
    QTest::keyClicks(ScanEdit(), "DB-IO8");
    QTest::keyClick(ScanEdit(), Qt::Key_Return);
    // Return puts the prompt back at once and shows the scanned text on the label, while the panel
    // waits for the timer.
    EXPECT_EQ(ScanEdit()->text().toStdString(), Form::kScanPrompt);
    EXPECT_EQ(LabelText("Label_ScannedBarcode"), "DB-IO8");
    EXPECT_FALSE(BarcodePanelShown()) << "the type is taken a second later";
    // 900 ms is not enough; the further 100 ms completes a second, the timer stops and the barcode
    // panel replaces the 1-Wire one.
    fakes_.Clock.Advance(900ms);
    EXPECT_FALSE(BarcodePanelShown());
    fakes_.Clock.Advance(100ms);
    EXPECT_FALSE(form_->Timer_ScannedBarcode().Enabled());
    EXPECT_TRUE(BarcodePanelShown());
    EXPECT_FALSE(OneWirePanelShown());
    // After the scan the list holds every board type and the batch list holds only DB-IO8's open
    // batch.
    EXPECT_EQ(Entries("List_BoardKinds"),
              (std::vector<std::string>{"QB-KX2", "DB-IO8", "TB-BIST"}));
    EXPECT_EQ(Selected("List_BoardKinds"), "DB-IO8");
    EXPECT_EQ(Entries("List_AssemblyBatches"), std::vector<std::string>{"AB-0000021"});

    // A scanner typing after the prompt.
    QTest::keyClicks(ScanEdit(), "QB-KX2");
    QTest::keyClick(ScanEdit(), Qt::Key_Return);
    fakes_.Clock.Advance(Form::kScannedBarcodeInterval);
    EXPECT_TRUE(OneWirePanelShown());
    EXPECT_FALSE(BarcodePanelShown());
    EXPECT_EQ(Selected("List_AssemblyBatches"), "AB-0000012");

    // Picking from the list switches the panel and the batch just as a scan does.
    PickBoardType("DB-IO8");
    EXPECT_TRUE(BarcodePanelShown());
    EXPECT_EQ(Selected("List_AssemblyBatches"), "AB-0000021");

    // An unknown type leaves the dialog as it was.
    ScanBoardType("XX-NONE");
    EXPECT_TRUE(BarcodePanelShown());
    EXPECT_EQ(Selected("List_BoardKinds"), "DB-IO8");
    EXPECT_TRUE(Told(FakeOperatorMessages::Kind::Error).empty());
}

TEST_F(OneWireProgrammingFormTest, TheVendorCodeKeepsItsLimitsAndIsStoredWhenChanged) {
    // The stored option is 7, yet the edit shows 1; opening the dialog must not overwrite the
    // stored 7.
    const std::tuple<std::string, std::string, std::string> key{"Ostrel", "General", "VendorId"};
    idHost_->Options.Integers[key] = 7;
    Open({});
    auto* edit = Find<QLineEdit>("Edit_VendorCode");
    EXPECT_EQ(edit->text().toStdString(), "1");
    EXPECT_EQ(idHost_->Options.Integers[key], 7) << "showing the dialog stores nothing";
    edit->selectAll();
    // Typing 5 over the whole text still leaves 1, but the change makes the dialog store 1 in
    // place of 7.
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->text().toStdString(), "1");
    EXPECT_EQ(idHost_->Options.Integers[key], 1);
}

// ---- the barcode panel ----

// The preview as painted: one pixel per module, 33 rows of bars.
void ExpectPreviewShows(TBarcodePreview& preview, const std::string& text, TSymbology symbology) {
    // The pattern is a string of '1' and '0', one per module; the checks below compare it with the
    // painted pixels.
    const std::string pattern = EncodeBarcode(text, symbology);
    QImage image = preview.grab().toImage();
    // Both asserts keep the pixel reads in bounds: one column past the pattern and one row below
    // the bars.
    ASSERT_GT(image.width(), static_cast<int>(pattern.size()));
    ASSERT_GT(image.height(), TBarcodePreview::kBarHeight);
    std::string top;
    std::string bottom;
    for (int x = 0; x < static_cast<int>(pattern.size()); ++x) {
        // The top and bottom rows of the bars are read so that a bar shorter than kBarHeight shows
        // up as a mismatch.
        top += image.pixelColor(x, 0) == Qt::black ? '1' : '0';
        bottom += image.pixelColor(x, TBarcodePreview::kBarHeight - 1) == Qt::black ? '1' : '0';
        EXPECT_EQ(image.pixelColor(x, TBarcodePreview::kBarHeight), Qt::white) << x;
    }
    EXPECT_EQ(top, pattern) << text;
    EXPECT_EQ(bottom, pattern) << text;
    // The column just past the pattern must be white, so the painting is not wider than the code.
    EXPECT_EQ(image.pixelColor(static_cast<int>(pattern.size()), 0), Qt::white);
}

TEST_F(OneWireProgrammingFormTest, GenerateRegistersANewUniqueIdAndShowsItsBarcode) {
    Open({});
    ScanBoardType("DB-IO8");
    ASSERT_TRUE(BarcodePanelShown());
    auto& preview = *Find<TBarcodePreview>("PaintBox_Barcode");
    // Before any generation the preview encodes the label's "Not Set" text with the default
    // Code128.
    EXPECT_EQ(LabelText("Label_BarcodeValue"), "Not Set");
    EXPECT_TRUE(Find<QRadioButton>("Radio_Code128")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("Radio_Printer_Brother9500PC")->isChecked());
    ExpectPreviewShows(preview, "Not Set", TSymbology::Code128);

    std::string digits = "1111111122222222";
    size_t next = 0;
    // Each call returns the next digit of the string, cycling at its end; next counts how many
    // digits were drawn.
    form_->UseDigitSource([&] { return digits[next++ % digits.size()] - '0'; });

    // Declined: nothing is sent.
    fakes_.Messages.ScriptedAnswers = {false};
    Click(Button("Button_GenerateUniqueID"));
    EXPECT_EQ(Told(FakeOperatorMessages::Kind::Confirmation),
              std::vector<std::string>{"Generate Barcode Unique-ID With: \r\r    Class-ID : DB-IO8"
                                       "\r    Batch-ID : 21\r    Vendor-ID: 1"});
    // No digit is drawn before the confirmation is answered, so a declined generation sends
    // nothing to the server.
    EXPECT_EQ(next, 0u);
    EXPECT_EQ(LabelText("Label_BarcodeValue"), "Not Set");

    fakes_.Messages.DefaultAnswer = true;
    Click(Button("Button_GenerateUniqueID"));
    // Eight 1s form the identifier; the server stores it padded with zeros to 16 digits, and the
    // label shows it after a U.
    EXPECT_EQ(ServerBoard("0000000011111111"),
              std::make_pair(std::string("DB-IO8"), std::string("AB-0000021")));
    EXPECT_EQ(LabelText("Label_BarcodeValue"), "U11111111");

    // The server refuses identifiers it has: the digits start again at each
    // generation, so the first takes its second attempt, the next its third.
    digits = "111111112222222233333333";
    next = 0;
    Click(Button("Button_GenerateUniqueID"));
    next = 0;
    Click(Button("Button_GenerateUniqueID"));
    std::vector<std::string> told = Told(FakeOperatorMessages::Kind::Information);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], "Successfully Registered Board \r\rWith Unique-ID 11111111");
    EXPECT_EQ(told[1], "Successfully Registered Board (1 Retry)\r\rWith Unique-ID 22222222");
    EXPECT_EQ(told[2], "Successfully Registered Board (2 Retries)\r\rWith Unique-ID 33333333");
    EXPECT_EQ(ServerBoard("0000000033333333").first, "DB-IO8");
    EXPECT_EQ(LabelText("Label_BarcodeValue"), "U33333333");
    EXPECT_EQ(LabelText("Label_BoardRegistration"), "Successfully Registered Board 33333333");
    EXPECT_EQ(TextColor(Find<QLabel>("Label_BoardRegistration")), QColor(20, 170, 20));
    ExpectPreviewShows(preview, "U33333333", TSymbology::Code128);
    // Switching the radio repaints the same value in Code39.
    Click(Find<QRadioButton>("Radio_Code39"));
    ExpectPreviewShows(preview, "U33333333", TSymbology::Code39);
    Screenshot("idform_barcode_panel");

    // Every attempt refused.
    digits = "11111111";
    Click(Button("Button_GenerateUniqueID"));
    EXPECT_EQ(Told(FakeOperatorMessages::Kind::Error),
              std::vector<std::string>{"Failed To Generate Unique-ID for DB-IO8"});
    EXPECT_EQ(LabelText("Label_BoardRegistration"), "Failed To Generate Unique-ID for DB-IO8");
    EXPECT_EQ(TextColor(Find<QLabel>("Label_BoardRegistration")), QColor(255, 64, 64));
    EXPECT_EQ(LabelText("Label_BarcodeValue"), "");
}

// ---- opening from the test station ----

class StationOpensTheDialogTest : public OneWireProgrammingFormTest {
protected:
    // Clicks "Board Tracking && Identification..." and, inside the modal
    // dialog, does what inside asks before closing it with "Close".
    void OpenFromStation(TProductionTestForm& station, const std::function<void(Form&)>& inside) {
        // The click below blocks in the modal dialog's event loop, so the work inside has to be
        // queued before it; the zero-delay timer fires inside that loop.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            inside(*dialog);
            // Clicking Done closes the modal dialog, which lets the station's click return.
            QTest::mouseClick(dialog->findChild<QPushButton*>("Button_Done"), Qt::LeftButton);
        });
        QTest::mouseClick(station.findChild<QPushButton*>("Button_RunBoardIdentification"),
                          Qt::LeftButton);
        // seen is false when no modal Form was active at the time the timer fired.
        EXPECT_TRUE(seen) << "the dialog was shown modally";
    }
};

TEST_F(StationOpensTheDialogTest, AfterTheDialogReadChipsTheStationScansThem) {
    Port({Programmed(0x6701)});
    // The station uses the same host as the dialog tests, so the port with one programmed chip is
    // what both of them read.
    TProductionTestForm station(idHost_.Get(), Ostrel(), nullptr);
    station.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&station));
    TBandedTreeGrid& boards = *station.BoardsFrame()->MainGrid();

    OpenFromStation(station, [&](Form& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "1-Wire Programming and Tracking");
        EXPECT_TRUE(dialog.DevicesRead());
        EXPECT_EQ(dialog.BoardsFrame()->MainGrid()->RowCount(), 1);
        EXPECT_EQ(SaveScreenshot(dialog, "idform_from_station").isEmpty(), false);
    });
    // Once the dialog has read chips, the station rescans them into its own grid under its adapter
    // caption.
    EXPECT_EQ(boards.BandCaption(0).toStdString(), "1-Wire Data From Adpater");
    EXPECT_EQ(ColumnTexts(boards, Boards::kUniqueIdScan),
              std::vector<std::string>{Rom(Programmed(0x6701))});

    // Without chips the station's grid stays as it is.
    Port({});
    // The grid is cleared and given a marker caption, so any rescan by the station after the
    // dialog closes would show up.
    boards.Clear();
    boards.SetBandCaption(0, "unchanged");
    OpenFromStation(station, [&](Form& dialog) { EXPECT_FALSE(dialog.DevicesRead()); });
    // The dialog read nothing, so the station leaves its grid and caption as they were.
    EXPECT_EQ(boards.BandCaption(0).toStdString(), "unchanged");
    EXPECT_EQ(boards.RowCount(), 0);
}

} // namespace
} // namespace ostrel::testing
