// TOneWireProgrammingForm: the modal dialog "1-Wire Programming and Tracking"
// in which production gives a freshly assembled board its identity. The
// operator scans or picks the board type and an open assembly batch; for a
// type identified by 1-Wire he reads the identity chips on the adapter,
// programs the blank ones, blinks a board to find it, scratches the record
// of a lone chip and registers the programmed boards; for any other type the
// server accepts a new random unique identifier and its barcode label is
// printed. The chips read are shown in a boards frame, which tells the
// dialog through IProductionTestView when its focused board changes.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <random>

// moc cannot parse the standard library's concepts that the interface
// headers bring in, and needs nothing from them.
#ifndef Q_MOC_RUN
#include "common/com/com_ptr.h"
#include "records/epm_records.h"
#include "station/clock_timer.h"
#include "station/production_test_view.h"
#endif

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ostrel {

class TBarcodePreview;
class TDropDownList;
class TOneWireChain;
class TOneWireManager;
class TOstrel;
class TPictureBox;
class TProductionBoardsFrame;
class TSpinEdit;

class TOneWireProgrammingForm : public QDialog, public IProductionTestView {
    Q_OBJECT
public:
    // A decimal digit, 0 to 9, for a new unique identifier.
    using TDigitSource = std::function<int()>;

    static constexpr std::chrono::milliseconds kScannedBarcodeInterval{1000};
    static constexpr std::chrono::milliseconds kIdentifyBlinkInterval{100};
    static constexpr int kIdentifyBlinks = 6;
    static constexpr int kGenerateAttempts = 11;
    static constexpr const char* kScanPrompt = "Click here and scan board type...";

    // Neither the adapter manager nor the controller is owned; both outlive
    // the dialog.
    TOneWireProgrammingForm(TOneWireManager& oneWireManager, TOstrel& controller,
                            QWidget* owner = nullptr);
    ~TOneWireProgrammingForm() override;

    // Shows the dialog modally; true when, at its close, the latest read
    // found devices on the adapter.
    bool Open();

    // The dialog's life is its owner's, not its references'.
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Shows the focused board's kind's picture and updates the buttons.
    HResult RefreshTestProgram() override;
    // The dialog has no tests grid.
    HResult RefreshTestDetails() override { return S_OK; }

    TProductionBoardsFrame* BoardsFrame() const { return boardsFrame_; }
    // The latest read found devices on the adapter.
    bool DevicesRead() const { return devicesRead_; }
    // Fires one second after the last change of the scan edit.
    const TClockTimer& Timer_ScannedBarcode() const { return scannedBarcode_; }
    // Where the digits of generated unique identifiers come from; a
    // generator seeded afresh each time the dialog is shown and before each
    // generation, unless replaced.
    void UseDigitSource(TDigitSource source) { digitSource_ = std::move(source); }

    // The records the lists name; none when a list names nothing known.
    ComPtr<IEPM_BoardKind> SelectedBoardKind();
    ComPtr<IEPM_AssemblyBatch> SelectedBatch();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildBoardTypePanel();
    QWidget* BuildPreferencesPanel();
    QWidget* BuildOneWirePanel();
    QWidget* BuildBarcodePanel();
    QWidget* BuildBottomBar();
    void ConnectHandlers();

    // Runs one of the operator's steps; a failure it raises is shown, and
    // the buttons are updated afterwards in either case.
    template <class Body> void RunStep(Body&& body);

    void OnShown();
    void ReadDevices();
    void UpdateButtons();
    bool CanProgram();
    bool CanRegister();
    bool CanZeroPage() const;
    // A board in the controller's registered boards has romId as its
    // Unique-ID (letter case aside).
    bool IsRegistered(const std::string& romId) const;
    void ShowBoardKind(IEPM_BoardKind* kind);
    void ShowKindPicture(const WideString& kindName);
    void ReseedDigits();

    void OnScanClick();
    void OnScanChange();
    void OnScanReturn();
    void OnScannedBarcodeTick();
    void OnBoardKindsClosed();
    void OnProgram();
    void OnIdentify();
    void OnZeroPage();
    void OnRegisterBoards();
    void OnGenerate();
    void OnSymbologyChange();
    void OnPrint();
    void OnVendorCodeChange();
    // Registers one board of the kind and batch under a new unique
    // identifier; the 8 digits taken and the attempts made.
    std::pair<std::string, int> RegisterGeneratedBoard(IEPM_BoardKind* kind,
                                                       IEPM_AssemblyBatch* batch);
    void ShowRegistration(const QString& text, bool succeeded);

    TOneWireManager& oneWireManager_;
    TOstrel& controller_;
    std::unique_ptr<TOneWireChain> chain_;
    bool devicesRead_ = false;
    // False only while the dialog itself rewrites the scan edit.
    bool scanArmed_ = true;
    // True while the dialog fills the vendor code edit from the preference.
    bool loadingVendorCode_ = false;
    bool stepRunning_ = false;
    bool shownOnce_ = false;
    TClockTimer scannedBarcode_;
    std::mt19937 random_;
    TDigitSource digitSource_;

    QLineEdit* scanEdit_ = nullptr;
    QLabel* scannedLabel_ = nullptr;
    TDropDownList* boardKinds_ = nullptr;
    QComboBox* batches_ = nullptr;
    TPictureBox* boardImage_ = nullptr;
    TSpinEdit* vendorCode_ = nullptr;
    QWidget* oneWirePanel_ = nullptr;
    QWidget* barcodePanel_ = nullptr;
    QWidget* boardList_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* program_ = nullptr;
    QPushButton* identify_ = nullptr;
    QPushButton* zeroPage_ = nullptr;
    QPushButton* register_ = nullptr;
    QPushButton* generate_ = nullptr;
    QLabel* barcodeValue_ = nullptr;
    TBarcodePreview* barcodePreview_ = nullptr;
    QRadioButton* code39_ = nullptr;
    QRadioButton* code128_ = nullptr;
    QPushButton* print_ = nullptr;
    QRadioButton* printer9500PC_ = nullptr;
    QLabel* registration_ = nullptr;
    QPushButton* done_ = nullptr;
    TProductionBoardsFrame* boardsFrame_ = nullptr;
};

} // namespace ostrel
