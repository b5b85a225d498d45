#include "identification/qt_printer_settings_dialog.h"

#include "identification/printer_setup.h"

#include <QPrintDialog>

namespace ostrel {

bool TQtPrinterSettingsDialog::Edit(const std::string& printerName, TPrinterSetup& setup) {
    QPrintDialog dialog(&setup.Printer(), parent_);
    dialog.setWindowTitle(QString::fromStdString(printerName) + QStringLiteral(" Properties"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ostrel
