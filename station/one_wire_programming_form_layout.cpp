// The layout of the board identification dialog: the board-type panel (scan,
// type, batch) top left, the board picture top centre, the preferences top
// right; below them the 1-Wire panel with the boards grid or, in its place,
// the barcode panel; the bottom bar with the registration status and
// "Close".
#include "identification/barcode_drawing.h"
#include "station/barcode_preview.h"
#include "station/drop_down_list.h"
#include "station/form_widgets.h"
#include "station/one_wire_programming_form.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/spin_edit.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ostrel {

namespace {
constexpr int kClientWidth = 963;
constexpr int kClientHeight = 892;
constexpr int kMinimumWidth = 680;
constexpr int kMinimumHeight = 600;

QLabel* HelpText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A section: its heading, its help text, then its controls.
QWidget* Section(const QString& heading, const QString& help, std::initializer_list<QWidget*> body,
                 QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(MakeCaption(heading, section));
    layout->addWidget(HelpText(help, section));
    for (QWidget* widget : body) {
        widget->setParent(section);
        layout->addWidget(widget);
    }
    return section;
}

QWidget* Row(std::initializer_list<QWidget*> widgets, QWidget* parent, bool stretch = true) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        widget->setParent(row);
        layout->addWidget(widget);
    }
    if (stretch) {
        layout->addStretch(1);
    }
    return row;
}

// The drawing of a hand scanner's barcode beside the scan edit.
QLabel* ScannerPicture(QWidget* parent) {
    const std::string pattern = EncodeBarcode("QB", TSymbology::Code128);
    QPixmap pixmap(static_cast<int>(pattern.size()) + 6, 24);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '1') {
            painter.fillRect(3 + static_cast<int>(i), 3, 1, 18, Qt::black);
        }
    }
    painter.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

QPushButton* PictureButton(const QString& name, const QString& caption,
                           QStyle::StandardPixmap glyph, QWidget* parent) {
    QPushButton* button = MakeButton(name, caption, parent);
    button->setIcon(parent->style()->standardIcon(glyph));
    return button;
}
} // namespace

void TOneWireProgrammingForm::BuildLayout() {
    setObjectName("TOneWireProgrammingForm");
    setWindowTitle("1-Wire Programming and Tracking");
    setModal(true);
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    boardImage_ = new TPictureBox(this);
    boardImage_->setObjectName("Image_Board");
    boardImage_->setMinimumSize(200, 160);

    auto* top = new QHBoxLayout;
    top->addWidget(BuildBoardTypePanel(), 4);
    top->addWidget(boardImage_, 3);
    top->addWidget(BuildPreferencesPanel(), 3);

    // The barcode panel takes the place of the 1-Wire panel: one cell.
    auto* steps = new QGridLayout;
    steps->setContentsMargins(0, 0, 0, 0);
    steps->addWidget(BuildOneWirePanel(), 0, 0);
    steps->addWidget(BuildBarcodePanel(), 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top, 0);
    layout->addLayout(steps, 1);
    layout->addWidget(BuildBottomBar(), 0);
}

QWidget* TOneWireProgrammingForm::BuildBoardTypePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel_BoardType");

    scanEdit_ = new QLineEdit(kScanPrompt, panel);
    scanEdit_->setObjectName("Edit_ScannedBarcode");
    QFont scanFont("Arial Narrow");
    scanFont.setBold(true);
    scanEdit_->setFont(scanFont);
    scannedLabel_ = MakeLabel("Label_ScannedBarcode", "Scanned Board Type...", panel);
    scannedLabel_->hide();
    auto* scanRow = new QWidget(panel);
    auto* scanLayout = new QHBoxLayout(scanRow);
    scanLayout->setContentsMargins(0, 0, 0, 0);
    scanLayout->addWidget(ScannerPicture(scanRow));
    scanEdit_->setParent(scanRow);
    scanLayout->addWidget(scanEdit_, 1);

    boardKinds_ = new TDropDownList(panel);
    boardKinds_->setObjectName("List_BoardKinds");
    batches_ = new QComboBox(panel);
    batches_->setObjectName("List_AssemblyBatches");

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Section("1. Scan Board Type Information from PCB",
                              "Scan the barcode manufactured onto the PCB or from the type label "
                              "on the PCB.",
                              {scanRow}, panel));
    layout->addWidget(Section("2. Board Type",
                              "This field will be set automatically by the barcode scanner. "
                              "Choose an alternative board to override scanned Barcode.",
                              {boardKinds_}, panel));
    layout->addWidget(Section("3. Choose Assembly Batch",
                              "Choose from open Assembly Batches for this board type.", {batches_},
                              panel));
    layout->addStretch(1);
    return panel;
}

QWidget* TOneWireProgrammingForm::BuildPreferencesPanel() {
    vendorCode_ = new TSpinEdit(this);
    vendorCode_->setObjectName("Edit_VendorCode");
    vendorCode_->SetRange(1, 1);
    vendorCode_->SetValue(1);
    vendorCode_->setMaximumWidth(80);
    QWidget* vendorRow = Row({new QLabel("Vendor Code"), vendorCode_}, this);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel_Preferences");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Section("Preferences",
                              "Select your Vendor code. This code is assigned by Vexalo and allows "
                              "the system to determine the manufacturer of the board after a "
                              "1-wire device scan.",
                              {vendorRow}, panel));
    layout->addStretch(1);
    return panel;
}

QWidget* TOneWireProgrammingForm::BuildOneWirePanel() {
    oneWirePanel_ = new QWidget(this);
    oneWirePanel_->setObjectName("Panel_OneWire");

    boardsFrame_ = new TProductionBoardsFrame(*this, controller_, oneWirePanel_);
    boardList_ = new QWidget(oneWirePanel_);
    boardList_->setObjectName("Border_BoardList");
    boardList_->setAutoFillBackground(true);
    boardList_->setPalette(palette());
    auto* listLayout = new QVBoxLayout(boardList_);
    listLayout->setContentsMargins(1, 1, 1, 1);
    boardsFrame_->setParent(boardList_);
    listLayout->addWidget(boardsFrame_);

    read_ = MakeButton("Button_ReadOneWire", "1-Wire Read", oneWirePanel_);
    program_ = MakeButton("Button_OneWireProgram", "1-Wire Program", oneWirePanel_);
    identify_ = MakeButton("Button_OneWireIdentify", "Identify", oneWirePanel_);
    zeroPage_ = MakeButton("Button_OneWireFlush", "Zero Page", oneWirePanel_);
    register_ = PictureButton("Button_RegisterBoard", "Register Programmed Boards",
                              QStyle::SP_DialogApplyButton, oneWirePanel_);

    auto* layout = new QVBoxLayout(oneWirePanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* device = Section(
        "5. 1-Wire Device Information",
        "Once the above options have been set, the 1-wire device can be "
        "programmed.",
        {Row({read_, program_, identify_, zeroPage_}, oneWirePanel_), boardList_}, oneWirePanel_);
    static_cast<QVBoxLayout*>(device->layout())->setStretch(3, 1);
    layout->addWidget(device, 1);
    layout->addWidget(Section("6. Register the Board with the Server",
                              "Once the 1-Wire Device has been programmed, the board can be "
                              "registered with the server.",
                              {Row({register_}, oneWirePanel_)}, oneWirePanel_));
    return oneWirePanel_;
}

QWidget* TOneWireProgrammingForm::BuildBarcodePanel() {
    barcodePanel_ = new QWidget(this);
    barcodePanel_->setObjectName("Panel_NonOneWire");

    generate_ = PictureButton("Button_GenerateUniqueID", "Generate...",
                              QStyle::SP_FileDialogNewFolder, barcodePanel_);
    barcodeValue_ = MakeLabel("Label_BarcodeValue", "Not Set", barcodePanel_);
    QFont bold = barcodeValue_->font();
    bold.setBold(true);
    barcodeValue_->setFont(bold);
    // Room for "U" and the eight digits of any identifier.
    barcodeValue_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance("U00000000") + 8);
    barcodePreview_ = new TBarcodePreview(barcodePanel_);
    barcodePreview_->setObjectName("PaintBox_Barcode");
    barcodePreview_->setFixedSize(420, TBarcodePreview::kBarHeight + 7);
    code39_ = new QRadioButton("Code 39", barcodePanel_);
    code39_->setObjectName("Radio_Code39");
    code128_ = new QRadioButton("Code 128", barcodePanel_);
    code128_->setObjectName("Radio_Code128");
    print_ = PictureButton("Button_PrintBarCode", "Print Barcode Label...",
                           QStyle::SP_DialogSaveButton, barcodePanel_);
    printer9500PC_ = new QRadioButton("Brother 9500PC", barcodePanel_);
    printer9500PC_->setObjectName("Radio_Printer_Brother9500PC");
    barcodePreview_->ShowBarcode(barcodeValue_->text(), TSymbology::Code128);

    auto* layout = new QVBoxLayout(barcodePanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Section(
        "5. Generate Unique-ID and Register Board",
        "Once the above options have been set, the server can generate a "
        "Unique-ID for the board.",
        {Row({generate_, new QLabel("Unique-ID:"), barcodeValue_}, barcodePanel_)}, barcodePanel_));
    layout->addWidget(
        Section("6. Print Unique-ID Barcode and Attach to Board",
                "Once the Unique-ID has been generated and registered with the "
                "server, the barcode label can be printed and attached to the "
                "Board.",
                {Row({barcodePreview_}, barcodePanel_), Row({code39_, code128_}, barcodePanel_),
                 Row({print_, printer9500PC_}, barcodePanel_)},
                barcodePanel_));
    layout->addStretch(1);
    // Checked in their rows: option buttons exclude their siblings.
    code128_->setChecked(true);
    printer9500PC_->setChecked(true);
    return barcodePanel_;
}

QWidget* TOneWireProgrammingForm::BuildBottomBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName("Panel_Bottom");
    registration_ =
        MakeLabel("Label_BoardRegistration", "Board Registration Status...\r\nTest", bar);
    registration_->setFont(QFont("Arial"));
    registration_->setWordWrap(true);
    done_ = MakeButton("Button_Done", "Close", bar);
    done_->setAutoDefault(false);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(registration_, 1);
    layout->addWidget(done_);
    return bar;
}

} // namespace ostrel
