/*
 * Drives the 1-Wire programming dialog. Each operator action goes through RunStep, which drops a
 * call made while another step runs, shows any exception and then sets the buttons from
 * CanProgram, CanRegister and CanZeroPage. ReadDevices rescans the adapter into chain_ and
 * devicesRead_, which every other step reads, and fills the grid's page column. A board type
 * arrives in one of two ways: from the scan edit, through the event filter and the one-second
 * timer, or from the kinds list closing. Either way ShowBoardKind refills both lists and picks the
 * 1-Wire or the barcode panel. Chips are programmed, zeroed or registered and then reread; other
 * kinds get a generated unique identifier that is registered and shown as a barcode.
 */
#include "station/one_wire_programming_form.h"

#include "board_control/one_wire_chain_scan.h"
#include "common/ascii_text.h"
#include "common/com/guard.h"
#include "common/services/services.h"
#include "common/vendor_code.h"
#include "identification/identity_page_rules.h"
#include "identification/label_printing.h"
#include "identification/onewire/one_wire_chain.h"
#include "identification/onewire/one_wire_manager.h"
#include "production/host_client.h"
#include "production/ostrel.h"
#include "production/production_texts.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/barcode_preview.h"
#include "station/drop_down_list.h"
#include "station/form_widgets.h"
#include "station/grid_view.h"
#include "station/handler_guard.h"
#include "station/host_sign_in.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/spin_edit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace ostrel {

namespace {
// A scan that follows the prompt text is read from its end on, at most this
// many characters.
constexpr int kScanLength = 255;
// The page column holds one digit.
constexpr int kPageColumnWidth = 44;
// Text colour of the registration line after a success.
const QColor kRegisteredColor(20, 170, 20);
// Text colour of the registration line after a refusal or a failed generation.
const QColor kRefusedColor(255, 64, 64);

// Copies a UTF-16 WideString into a QString of the same length; W below does the reverse by
// viewing the QString's UTF-16 buffer as char16_t.
QString Q(const WideString& text) {
    return QString::fromUtf16(text.CStr(), static_cast<qsizetype>(text.Length()));
}

WideString W(const QString& text) {
    return WideString(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                          static_cast<size_t>(text.size())));
}

// Whether a key press ends a scanned line: carriage return or line feed.
bool IsLineEnd(const QKeyEvent& key) {
    // Checks both the key code and the text, so a line end counts whether it arrives as the Return
    // or Enter key or only as a CR or LF character.
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.text() == "\r" ||
           key.text() == "\n";
}

// The note on the retries a registration needed: none for the first
// attempt.
std::string RetryNote(int attempts) {
    // Attempts counts tries, so retries are one fewer: 1 gives an empty note, 2 gives "(1 Retry)",
    // 5 gives "(4 Retries)".
    if (attempts <= 1) {
        return {};
    }
    if (attempts == 2) {
        return "(1 Retry)";
    }
    return "(" + std::to_string(attempts - 1) + " Retries)";
}
} // namespace

TOneWireProgrammingForm::TOneWireProgrammingForm(TOneWireManager& oneWireManager,
                                                 TOstrel& controller, QWidget* owner)
    : QDialog(owner), oneWireManager_(oneWireManager), controller_(controller),
      scannedBarcode_(kScannedBarcodeInterval, [this] { OnScannedBarcodeTick(); }) {
    // The timer member calls OnScannedBarcodeTick whenever it fires. BuildLayout must run before
    // ConnectHandlers, whose connections and event filter need the widgets it creates.
    BuildLayout();
    ConnectHandlers();
}

TOneWireProgrammingForm::~TOneWireProgrammingForm() {
    // The children go after this destructor has run; what they signal while
    // they go must not reach this dialog.
    for (QObject* sender :
         std::initializer_list<QObject*>{scanEdit_, boardKinds_, batches_, vendorCode_}) {
        sender->disconnect(this);
    }
}

bool TOneWireProgrammingForm::Open() {
    exec();
    // The result of exec is ignored; however the dialog closes, the answer comes only from the
    // latest read, so a failed or empty last read gives false.
    return devicesRead_ && chain_ && chain_->Count() > 0;
}

HResult TOneWireProgrammingForm::QueryInterface(const Guid& iid, void** object) {
    // A null out-pointer is refused; otherwise it is cleared first, so a refused interface leaves
    // it null. IUnknown and IProductionTestView both hand out the same IProductionTestView base,
    // so either query yields one identity.
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid == IUnknown::IID || iid == IProductionTestView::IID) {
        *object = static_cast<IProductionTestView*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

template <class Body> void TOneWireProgrammingForm::RunStep(Body&& body) {
    // A call made while a step runs is dropped, not queued, so a second click let through during a
    // step does nothing.
    if (stepRunning_) {
        return;
    }
    stepRunning_ = true;
    GuardHandler(body);
    stepRunning_ = false;
    // Runs after the body even when it threw, so the buttons follow whatever state a failed step
    // left; an exception from the update itself is shown separately.
    GuardHandler([this] { UpdateButtons(); });
}

void TOneWireProgrammingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is centred on the primary screen's free area, and OnShown runs, only on the first
    // show; showing it again keeps its place and its data.
    if (shownOnce_) {
        return;
    }
    shownOnce_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    OnShown();
}

void TOneWireProgrammingForm::OnShown() {
    RunStep([this] {
        ReseedDigits();
        // The preference is shown as the edit's limits allow; only the
        // operator's own changes are written back.
        loadingVendorCode_ = true;
        // The nested guard shows a failure to read the preference without stopping the grid setup
        // and the device read below, and because it catches, loadingVendorCode_ is always reset
        // afterwards.
        GuardHandler([this] { vendorCode_->SetValue(ReadVendorCode(RequireHostClient())); });
        loadingVendorCode_ = false;
        oneWirePanel_->show();
        barcodePanel_->hide();
        TBandedTreeGrid& grid = *boardsFrame_->MainGrid();
        // The grid shows the page column in place of the two modified columns, and band 0 is
        // retitled for the chip data.
        grid.SetColumnHidden(TProductionBoardsFrame::kModifiedBySF, true);
        grid.SetColumnHidden(TProductionBoardsFrame::kModifiedDateSF, true);
        grid.SetColumnHidden(TProductionBoardsFrame::kPageScan, false);
        grid.View()->setColumnWidth(TProductionBoardsFrame::kPageScan, kPageColumnWidth);
        grid.SetBandCaption(0, "1-Wire Data");
        // Reads the adapter at once, so the grid and buttons show the chips present when the
        // dialog opens.
        ReadDevices();
    });
}

ComPtr<IEPM_BoardKind> TOneWireProgrammingForm::SelectedBoardKind() {
    return controller_.FindBoardKindByName(W(boardKinds_->currentText()));
}

ComPtr<IEPM_AssemblyBatch> TOneWireProgrammingForm::SelectedBatch() {
    return controller_.FindAssemblyBatchByName(W(batches_->currentText()));
}

void TOneWireProgrammingForm::ReadDevices() {
    // Clearing chain_ and devicesRead_ first means a scan that throws leaves the form with no
    // devices, so the steps that need a read stay disabled.
    chain_.reset();
    devicesRead_ = false;
    TBandedTreeGrid& grid = *boardsFrame_->MainGrid();
    chain_ = ScanOneWireChain(controller_, oneWireManager_, grid);
    // True only when the scan found at least one chip, so an empty adapter counts as unread; the
    // other uses of chain_ dereference it only behind this flag.
    devicesRead_ = chain_->Count() > 0;
    // Unregistered boards have no GUID, so each row finds its board the way
    // the boards frame does: by GUID, else by its Unique-ID.
    for (int i = 0; i < grid.RowCount(); ++i) {
        ITreeGridRow* row = grid.Row(i);
        ComPtr<IEPM_Board> board = boardsFrame_->RowBoard(row);
        if (!board) {
            continue;
        }
        // Matches the board's Unique-ID against the chips' ROM IDs; a row whose board or chip is
        // not found keeps its page cell unchanged.
        const TOneWireDevice* device = chain_->FindByRomId(Utf8(board, &IEPM_Board::GetUniqueID));
        if (device == nullptr) {
            continue;
        }
        // Shows the number of the first page with a record, e.g. "2", or "-" when FirstRecordPage
        // gives a negative value.
        int page = FirstRecordPage(device->Pages);
        row->SetText(TProductionBoardsFrame::kPageScan, page < 0 ? "-" : std::to_string(page));
    }
}

bool TOneWireProgrammingForm::CanProgram() {
    if (!devicesRead_) {
        return false;
    }
    // blank ends true when at least one chip lacks a valid record; programming also needs both
    // lists to name a known kind and batch.
    bool blank = false;
    for (const auto& device : chain_->Devices) {
        blank = blank || !HasValidRecord(device->Pages);
    }
    return blank && SelectedBoardKind() && SelectedBatch();
}

bool TOneWireProgrammingForm::CanRegister() {
    // Registration needs the operator signed in to the portal and at least one chip with a valid
    // record whose ROM ID is not yet among the registered boards.
    if (!HostSignedIn(HostClient()) || !devicesRead_) {
        return false;
    }
    for (const auto& device : chain_->Devices) {
        if (HasValidRecord(device->Pages) && !IsRegistered(device->RomId)) {
            return true;
        }
    }
    return false;
}

bool TOneWireProgrammingForm::IsRegistered(const std::string& romId) const {
    // Converts the ROM ID once, then walks every registered board, so the cost grows with the
    // number of boards the controller holds.
    WideString wanted = WideString::FromUtf8(romId);
    for (const auto& board : controller_.RegisteredBoards) {
        if (SameAsciiText(Text(board, &IEPM_Board::GetUniqueID), wanted)) {
            return true;
        }
    }
    return false;
}

bool TOneWireProgrammingForm::CanZeroPage() const {
    // Zeroing is offered only for a single chip on the adapter that has a data page, so the step
    // never has to choose between chips.
    return devicesRead_ && chain_->Count() == 1 && FirstDataPage(chain_->Device(0).Pages) != -1;
}

void TOneWireProgrammingForm::UpdateButtons() {
    program_->setEnabled(CanProgram());
    register_->setEnabled(CanRegister());
    zeroPage_->setEnabled(CanZeroPage());
    // Identify is enabled by a focused row alone, even before a read, because OnIdentify checks
    // devicesRead_ and the chip itself. Read, Generate and Print are always enabled.
    identify_->setEnabled(boardsFrame_->MainGrid()->FocusedRow() != nullptr);
    read_->setEnabled(true);
    generate_->setEnabled(true);
    print_->setEnabled(true);
}

void TOneWireProgrammingForm::ShowKindPicture(const WideString& kindName) {
    std::string path = controller_.GetAttachmentFile(kindName);
    QImage picture;
    // An empty path, a missing file or an image that fails to load all clear the picture, so
    // another kind's picture never stays shown.
    if (!path.empty() && QFileInfo::exists(QString::fromStdString(path)) &&
        picture.load(QString::fromStdString(path))) {
        boardImage_->SetPicture(picture);
    } else {
        boardImage_->ClearPicture();
    }
}

void TOneWireProgrammingForm::ShowBoardKind(IEPM_BoardKind* kind) {
    WideString kindGuid = Text(kind, &IEPM_BoardKind::GetGUID);
    ShowKindPicture(Text(kind, &IEPM_BoardKind::GetBoardKindName));

    // Only open batches of this kind are listed, matched by exact GUID text. The first is
    // selected, or none when the list is empty.
    batches_->clear();
    for (int32_t i = 0; i < controller_.AssemblyBatchesCount(); ++i) {
        ComPtr<IEPM_AssemblyBatch> batch = controller_.GetAssemblyBatchesItem(i);
        if (Text(batch, &IEPM_AssemblyBatch::GetBoardKindGUID) == kindGuid &&
            Field(batch, &IEPM_AssemblyBatch::GetBatchStatus) ==
                AssemblyBatchStatus::eAssemblyBatch_Open) {
            batches_->addItem(Q(Text(batch, &IEPM_AssemblyBatch::GetInstanceName)));
        }
    }
    batches_->setCurrentIndex(batches_->count() > 0 ? 0 : -1);

    // All kinds are listed, and the one whose GUID matches ignoring case is selected; -1 leaves no
    // selection. The button updates raised by the batch list's index change above still see the
    // old kind list; the update RunStep makes after the step settles them.
    boardKinds_->clear();
    int selected = -1;
    for (int32_t i = 0; i < controller_.BoardKindsCount(); ++i) {
        ComPtr<IEPM_BoardKind> listed = controller_.GetBoardKindsItem(i);
        boardKinds_->addItem(Q(Text(listed, &IEPM_BoardKind::GetBoardKindName)));
        if (Q(Text(listed, &IEPM_BoardKind::GetGUID)).compare(Q(kindGuid), Qt::CaseInsensitive) ==
            0) {
            selected = i;
        }
    }
    boardKinds_->setCurrentIndex(selected);

    // A kind identified by 1-Wire shows the chip panel; any other identification method shows the
    // barcode panel instead.
    bool oneWire =
        Field(kind, &IEPM_BoardKind::GetIdMethod) == BoardIdentificationMethod::eIdBy_OneWire;
    oneWirePanel_->setVisible(oneWire);
    barcodePanel_->setVisible(!oneWire);
}

HResult TOneWireProgrammingForm::RefreshTestProgram() {
    // Two separate guards let the buttons update even when showing the picture fails, and the view
    // always reports S_OK. A focused board whose kind is not found leaves the previous picture.
    GuardHandler([this] {
        if (ComPtr<IEPM_Board> board = boardsFrame_->FocusedBoard()) {
            WideString kindName = Text(board, &IEPM_Board::GetBoardKindName);
            if (ComPtr<IEPM_BoardKind> kind = controller_.FindBoardKindByName(kindName)) {
                ShowKindPicture(Text(kind, &IEPM_BoardKind::GetBoardKindName));
            }
        } else {
            boardImage_->ClearPicture();
        }
    });
    GuardHandler([this] { UpdateButtons(); });
    return S_OK;
}

bool TOneWireProgrammingForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scanEdit_) {
        // A mouse press is passed on after the edit is cleared, so the edit still receives it; a
        // line end is consumed here and handled as a finished scan.
        if (event->type() == QEvent::MouseButtonPress) {
            OnScanClick();
        } else if (event->type() == QEvent::KeyPress &&
                   IsLineEnd(*static_cast<QKeyEvent*>(event))) {
            OnScanReturn();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOneWireProgrammingForm::OnScanClick() {
    // scanArmed_ is dropped around the clear so that the change it raises does not start the
    // scanned-barcode timer.
    scanArmed_ = false;
    scanEdit_->clear();
    scanArmed_ = true;
}

void TOneWireProgrammingForm::OnScanChange() {
    if (scanArmed_) {
        // Restarting on each change makes the timer fire only after the input has been quiet for a
        // full interval of one second, so a scanner's burst of characters gives a single lookup.
        scannedBarcode_.Stop();
        scannedBarcode_.Start();
    }
}

void TOneWireProgrammingForm::OnScanReturn() {
    RunStep([this] {
        QString scan = scanEdit_->text().trimmed();
        if (scan.isEmpty()) {
            return;
        }
        // While waiting the edit holds the prompt, so a scan is appended to it; the prompt is cut
        // off and at most 255 following characters are kept, e.g. "Click here and scan board
        // type...KX-40" gives "KX-40". Text not starting with the prompt is used whole.
        const QString prompt = kScanPrompt;
        if (scan.left(prompt.size()) == prompt) {
            scan = scan.mid(prompt.size(), kScanLength).trimmed();
        }
        if (scan.isEmpty()) {
            return;
        }
        scannedLabel_->setText(scan);
        // Resets the edit to the prompt without arming the timer, then starts the timer so the
        // scanned label is looked up one interval later.
        scanArmed_ = false;
        scanEdit_->setText(prompt);
        scanArmed_ = true;
        scannedBarcode_.Start();
    });
}

void TOneWireProgrammingForm::OnScannedBarcodeTick() {
    // Stopping first makes the timer fire once per start. A label that names no known kind leaves
    // the form as it is.
    scannedBarcode_.Stop();
    RunStep([this] {
        if (ComPtr<IEPM_BoardKind> kind =
                controller_.FindBoardKindByName(W(scannedLabel_->text()))) {
            ShowBoardKind(kind.Get());
        }
    });
}

void TOneWireProgrammingForm::OnBoardKindsClosed() {
    RunStep([this] {
        // When the kinds list closes, the chosen kind is shown as if it had been scanned: the
        // lists are refilled and the picture and panel switched.
        if (ComPtr<IEPM_BoardKind> kind = SelectedBoardKind()) {
            ShowBoardKind(kind.Get());
        }
    });
}

void TOneWireProgrammingForm::OnProgram() {
    RunStep([this] {
        ComPtr<IEPM_BoardKind> kind = SelectedBoardKind();
        ComPtr<IEPM_AssemblyBatch> batch = SelectedBatch();
        // Checked again because the buttons reflect the state at their last update, and the lists
        // may have changed since then.
        if (!CanProgram() || !kind || !batch) {
            return;
        }
        // Only the chips without a valid record are offered: a chip that
        // has one would take a second record in a later page, which no read
        // ever shows, and lose that page for good.
        TOneWireChain blanks;
        // Each blank chip is moved into blanks, and std::erase then removes null entries from
        // chain_. What stays there until ReadDevices rebuilds it holds only non-null devices.
        for (auto& device : chain_->Devices) {
            if (!HasValidRecord(device->Pages)) {
                blanks.Add(std::move(device));
            }
        }
        std::erase(chain_->Devices, nullptr);
        // Each blank chip gets the kind's name, the batch number taken from the batch's name and
        // the vendor code; the reread afterwards shows the new records and pages.
        blanks.Program(oneWireManager_, Utf8(kind, &IEPM_BoardKind::GetBoardKindName),
                       BatchNumberOfName(Utf8(batch, &IEPM_AssemblyBatch::GetInstanceName)),
                       vendorCode_->Value());
        ReadDevices();
    });
}

void TOneWireProgrammingForm::OnIdentify() {
    RunStep([this] {
        ComPtr<IEPM_Board> board = boardsFrame_->FocusedBoard();
        if (!board || !devicesRead_) {
            return;
        }
        TOneWireDevice* device = chain_->FindByRomId(Utf8(board, &IEPM_Board::GetUniqueID));
        if (device == nullptr) {
            return;
        }
        // A switch bit of 0 is an output that is on.
        const bool pioAOn = device->PioA == 0;
        const bool pioBOn = device->PioB == 0;
        for (int blink = 0; blink < kIdentifyBlinks; ++blink) {
            oneWireManager_.SetSwitches(*device, false, false);
            Clock().Wait(kIdentifyBlinkInterval);
            oneWireManager_.SetSwitches(*device, true, false);
            Clock().Wait(kIdentifyBlinkInterval);
        }
        oneWireManager_.SetSwitches(*device, pioAOn, pioBOn);
    });
}

void TOneWireProgrammingForm::OnZeroPage() {
    RunStep([this] {
        if (!CanZeroPage()) {
            return;
        }
        // A failed zero is reported, but the chip is reread either way, so the grid and the
        // buttons show what it now holds.
        if (!chain_->Device(0).ZeroPage(oneWireManager_)) {
            OperatorMessages().ShowError("Failed to Zero page in device");
        }
        ReadDevices();
    });
}

void TOneWireProgrammingForm::OnRegisterBoards() {
    RunStep([this] {
        if (!CanRegister()) {
            return;
        }
        int registered = 0;
        int refused = 0;
        for (const auto& device : chain_->Devices) {
            // Only chips with a valid record that are not yet registered are taken. A chip whose
            // record names an unknown kind (its ClassId taken as a kind name) or an unknown batch
            // (its BatchId taken as a number) is skipped without a message and counted neither
            // way.
            if (!HasValidRecord(device->Pages) || IsRegistered(device->RomId)) {
                continue;
            }
            ComPtr<IEPM_BoardKind> kind =
                controller_.FindBoardKindByName(WideString::FromUtf8(device->ClassId));
            ComPtr<IEPM_AssemblyBatch> batch = controller_.FindBatchByNumber(device->BatchId);
            if (!kind || !batch) {
                continue;
            }
            // The new board carries the chip's ROM ID as its Unique-ID, together with the kind's
            // and the batch's names and GUIDs.
            ComPtr<IEPM_Board> board = controller_.NewBoard();
            CheckStatus(board->SetUniqueID(WideString::FromUtf8(device->RomId)));
            CheckStatus(board->SetBoardKindName(Text(kind, &IEPM_BoardKind::GetBoardKindName)));
            CheckStatus(board->SetBoardKindGUID(Text(kind, &IEPM_BoardKind::GetGUID)));
            CheckStatus(board->SetBoardBatchGUID(Text(batch, &IEPM_AssemblyBatch::GetGUID)));
            CheckStatus(
                board->SetBoardBatchName(Text(batch, &IEPM_AssemblyBatch::GetInstanceName)));
            if (controller_.RegisterBoard(board.Get())) {
                ++registered;
            } else {
                ++refused;
                OperatorMessages().ShowError("Failed To Register Board:" + device->RomId);
            }
        }
        // The count covers only the boards the controller accepted, and any refusal turns the line
        // red. With three chips, one accepted, one refused and one skipped, it reads "Successfully
        // Registered 1 Board(s)" in red.
        std::string outcome = "Successfully Registered " + std::to_string(registered) + " Board(s)";
        OperatorMessages().ShowInformation(outcome);
        ShowRegistration(QString::fromStdString(outcome), refused == 0);
        ReadDevices();
    });
}

void TOneWireProgrammingForm::ReseedDigits() {
    // A fresh seed from std::random_device each time, so generated digits differ between sessions
    // and between generations.
    random_.seed(std::random_device{}());
}

std::pair<std::string, int>
TOneWireProgrammingForm::RegisterGeneratedBoard(IEPM_BoardKind* kind, IEPM_AssemblyBatch* batch) {
    // The board is built once and only its Unique-ID changes between attempts, so a refusal is
    // retried with new digits, up to 11 attempts in all.
    ComPtr<IEPM_Board> board = controller_.NewBoard();
    CheckStatus(board->SetBoardKindName(Text(kind, &IEPM_BoardKind::GetBoardKindName)));
    CheckStatus(board->SetBoardKindGUID(Text(kind, &IEPM_BoardKind::GetGUID)));
    CheckStatus(board->SetBoardBatchGUID(Text(batch, &IEPM_AssemblyBatch::GetGUID)));
    CheckStatus(board->SetBoardBatchName(Text(batch, &IEPM_AssemblyBatch::GetInstanceName)));
    std::uniform_int_distribution<int> digit(0, 9);
    for (int attempt = 1; attempt <= kGenerateAttempts; ++attempt) {
        std::string digits;
        // Eight digits come from the replaced source when one is set, else uniformly from 0 to 9;
        // a replaced source must return 0 to 9 for the character to be a digit.
        for (int i = 0; i < 8; ++i) {
            int value = digitSource_ ? digitSource_() : digit(random_);
            digits += static_cast<char>('0' + value);
        }
        // The Unique-ID is 16 characters, eight zeros and then the digits; e.g. "12345678" gives
        // "0000000012345678".
        CheckStatus(board->SetUniqueID(WideString::FromUtf8("00000000" + digits)));
        if (controller_.RegisterBoard(board.Get())) {
            // Returns the digits and the attempt that succeeded, e.g. {digits, 3} on the third
            // try. After 11 refusals the digits are empty, which the caller reads as failure.
            return {digits, attempt};
        }
    }
    return {{}, kGenerateAttempts};
}

void TOneWireProgrammingForm::OnGenerate() {
    RunStep([this] {
        ComPtr<IEPM_BoardKind> kind = SelectedBoardKind();
        ComPtr<IEPM_AssemblyBatch> batch = SelectedBatch();
        if (!kind || !batch) {
            return;
        }
        // Reseeds before each generation as well as when the dialog is shown.
        ReseedDigits();
        const std::string kindName = Utf8(kind, &IEPM_BoardKind::GetBoardKindName);
        const std::string batchNumber =
            std::to_string(BatchNumberOfName(Utf8(batch, &IEPM_AssemblyBatch::GetInstanceName)));
        // Nothing is registered unless the operator confirms the kind name, batch number and
        // vendor code shown.
        if (!OperatorMessages().Confirm("Generate Barcode Unique-ID With: \r\r    Class-ID : " +
                                        kindName + "\r" + "    Batch-ID : " + batchNumber + "\r" +
                                        "    Vendor-ID: " + std::to_string(vendorCode_->Value()))) {
            return;
        }
        auto [digits, attempts] = RegisterGeneratedBoard(kind.Get(), batch.Get());
        if (!digits.empty()) {
            OperatorMessages().ShowInformation("Successfully Registered Board " +
                                               RetryNote(attempts) + "\r\r" + "With Unique-ID " +
                                               digits);
            ShowRegistration(QString::fromStdString("Successfully Registered Board " + digits),
                             true);
            // The barcode value is U followed by the eight digits, without the zero padding of the
            // Unique-ID; the failure path clears it.
            barcodeValue_->setText(QString::fromStdString("U" + digits));
        } else {
            std::string failure = "Failed To Generate Unique-ID for " + kindName;
            OperatorMessages().ShowError(failure);
            ShowRegistration(QString::fromStdString(failure), false);
            barcodeValue_->clear();
        }
        // Redraws the preview on both paths, so it follows the new value or the cleared one.
        OnSymbologyChange();
    });
}

void TOneWireProgrammingForm::ShowRegistration(const QString& text, bool succeeded) {
    registration_->setText(text);
    SetTextColor(registration_, succeeded ? kRegisteredColor : kRefusedColor);
}

void TOneWireProgrammingForm::OnSymbologyChange() {
    // Code 39 when its button is checked, otherwise Code 128; printing makes the same choice.
    barcodePreview_->ShowBarcode(barcodeValue_->text(),
                                 code39_->isChecked() ? TSymbology::Code39 : TSymbology::Code128);
}

void TOneWireProgrammingForm::OnPrint() {
    RunStep([this] {
        // Prints the value now shown, with the symbology chosen as for the preview.
        PrintBarcodeLabel(barcodeValue_->text().toStdString(),
                          code39_->isChecked() ? TSymbology::Code39 : TSymbology::Code128);
    });
}

void TOneWireProgrammingForm::OnVendorCodeChange() {
    // Skipped while OnShown fills the edit from the preference; otherwise each change is written
    // at once. It is guarded but not run as a step, so it works while a step runs and does not
    // update the buttons.
    if (loadingVendorCode_) {
        return;
    }
    GuardHandler([this] { WriteVendorCode(RequireHostClient(), vendorCode_->Value()); });
}

void TOneWireProgrammingForm::ConnectHandlers() {
    // The event filter sends the scan edit's clicks and line ends to OnScanClick and OnScanReturn,
    // while typed characters reach OnScanChange through textChanged.
    scanEdit_->installEventFilter(this);
    connect(scanEdit_, &QLineEdit::textChanged, this, [this] { OnScanChange(); });
    connect(boardKinds_, &TDropDownList::ListClosed, this, [this] { OnBoardKindsClosed(); });
    // A batch change only updates the buttons, since programming needs a batch to be selected.
    connect(batches_, &QComboBox::currentIndexChanged, this,
            [this] { GuardHandler([this] { UpdateButtons(); }); });
    connect(vendorCode_, &QLineEdit::textChanged, this, [this] { OnVendorCodeChange(); });
    // Read runs as a step, so a scan failure is shown and the buttons follow the result.
    connect(read_, &QPushButton::clicked, this, [this] { RunStep([this] { ReadDevices(); }); });
    connect(program_, &QPushButton::clicked, this, [this] { OnProgram(); });
    connect(identify_, &QPushButton::clicked, this, [this] { OnIdentify(); });
    connect(zeroPage_, &QPushButton::clicked, this, [this] { OnZeroPage(); });
    connect(register_, &QPushButton::clicked, this, [this] { OnRegisterBoards(); });
    connect(generate_, &QPushButton::clicked, this, [this] { OnGenerate(); });
    // toggled fires when Code 39 is either checked or unchecked, so choosing Code 128 also redraws
    // the preview.
    connect(code39_, &QRadioButton::toggled, this, [this] { OnSymbologyChange(); });
    connect(print_, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace ostrel
