#include "identification/label_printing.h"

#include "common/services/services.h"
#include "identification/barcode_label.h"
#include "identification/barcode_reader.h"
#include "identification/printer_setup.h"

#include <QPainter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>
#include <optional>

namespace ostrel {

namespace {
struct TConfirmedPrinter {
    std::string Name;
    std::unique_ptr<TPrinterSetup> Setup;
};

const char* SymbologyName(TSymbology symbology) {
    return symbology == TSymbology::Code39 ? "Code 39" : "Code 128";
}

// The printers whose name contains the mark, each after its settings dialog
// was confirmed.
std::vector<TConfirmedPrinter> ConfirmLabelPrinters() {
    std::vector<TConfirmedPrinter> confirmed;
    const QString mark = QString::fromUtf8(kLabelPrinterMark.data(), kLabelPrinterMark.size());
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        if (!name.contains(mark, Qt::CaseSensitive)) {
            continue;
        }
        auto setup = std::make_unique<TPrinterSetup>(QPrinterInfo::printerInfo(name));
        if (PrinterSettingsDialog().Edit(name.toStdString(), *setup)) {
            confirmed.push_back({name.toStdString(), std::move(setup)});
        }
    }
    return confirmed;
}

// Drives the printer at the label printer's resolution, whatever the dialog
// left, since the label is drawn in its dots.
void PrepareJob(QPrinter& printer, std::string_view text) {
    printer.setResolution(kLabelPrinterDpi);
    printer.setDocName(QStringLiteral("Barcode Print: ") +
                       QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Why the printer's page does not read back as the text; empty when it does.
std::string ReadBackFault(const TConfirmedPrinter& target, std::string_view text,
                          TSymbology symbology) {
    QPrinter& printer = target.Setup->Printer();
    const QImage page =
        RenderBarcodeLabel(text, symbology, QSize(printer.width(), printer.height()));
    const std::optional<std::string> expected = ExpectedReading(text, symbology);
    const std::vector<std::string> readings = ReadBarcodes(page, symbology);
    const bool readsBack =
        expected && !readings.empty() &&
        std::all_of(readings.begin(), readings.end(),
                    [&](const std::string& reading) { return reading == *expected; });
    if (readsBack) {
        return {};
    }
    std::string fault = "The barcode label was not printed: its " +
                        std::string(SymbologyName(symbology)) + " barcode of \"" +
                        std::string(text) + "\" on the page of printer \"" + target.Name + "\" ";
    if (!expected) {
        return fault + "cannot carry that text.";
    }
    if (readings.empty()) {
        return fault + "cannot be read back.";
    }
    return fault + "reads back as \"" + readings.front() + "\".";
}

bool PrintPage(QPrinter& printer, std::string_view text, TSymbology symbology) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    DrawBarcodeLabel(painter, text, symbology);
    return painter.end();
}
} // namespace

std::vector<std::string> PrintBarcodeLabel(std::string_view text, TSymbology symbology) {
    std::vector<TConfirmedPrinter> targets = ConfirmLabelPrinters();
    for (TConfirmedPrinter& target : targets) {
        PrepareJob(target.Setup->Printer(), text);
        if (std::string fault = ReadBackFault(target, text, symbology); !fault.empty()) {
            OperatorMessages().ShowError(fault);
            return {};
        }
    }
    std::vector<std::string> printed;
    for (TConfirmedPrinter& target : targets) {
        if (PrintPage(target.Setup->Printer(), text, symbology)) {
            printed.push_back(target.Name);
        } else {
            OperatorMessages().ShowError("The barcode label could not be printed on printer \"" +
                                         target.Name + "\".");
        }
    }
    return printed;
}

} // namespace ostrel
