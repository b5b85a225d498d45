// The printer settings dialog as Qt's print dialog for that printer.
#pragma once

#include "common/services/printer_settings_dialog.h"

class QWidget;

namespace ostrel {

class TQtPrinterSettingsDialog : public IPrinterSettingsDialog {
public:
    // The dialog is modal over parent (none: application modal).
    explicit TQtPrinterSettingsDialog(QWidget* parent = nullptr) : parent_(parent) {}
    // Shows QPrintDialog on the setup's printer, offering its settings but no
    // printing to a file or choice of pages; an accepted dialog has written its
    // settings into the printer.
    bool Edit(const std::string& printerName, TPrinterSetup& setup) override;

private:
    QWidget* parent_;
};

} // namespace ostrel
