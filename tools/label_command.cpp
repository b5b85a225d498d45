// ostrel-tool label print TEXT [--symbology code39|code128] [--yes]: a board's
// barcode label printed on every label printer (a printer whose name contains
// "9500PC") as the board identification dialog prints it, without a window.
#include "tools/commands.h"

#include <iostream>

#if OSTREL_TOOL_PRINT
#include "common/services/services.h"
#include "identification/label_printing.h"

#include <QApplication>
#endif

namespace ostrel::tool {

namespace {
constexpr const char* kUsage =
    "usage: ostrel-tool label print TEXT [--symbology code39|code128] [--yes]\n"
    "Prints the barcode label of TEXT (Code 128 unless --symbology says otherwise)\n"
    "on every printer whose name contains \"9500PC\", after the label's page was\n"
    "read back as TEXT. Each such printer is offered in turn: the tool asks on\n"
    "the terminal whether to print on it, and only \"y\" or \"yes\" does (without a\n"
    "terminal nothing is printed); --yes prints on every one without asking.\n"
    "Prints the name of each printer printed on, one a line. Exit status 1 when\n"
    "the label does not read back or a printer refused the job.\n";

#if OSTREL_TOOL_PRINT
// Errors on standard error, remembered so that the exit status can tell.
class TLabelMessages : public IOperatorMessages {
public:
    void ShowError(const std::string& text) override {
        std::cerr << "Error: " << text << "\n";
        ErrorShown = true;
    }
    void ShowInformation(const std::string& text) override { std::cerr << text << "\n"; }
    bool Confirm(const std::string&) override { return false; }
    bool ErrorShown = false;
};

// The settings dialog of a printer without a window: a question on the
// terminal (standard error, so that standard output lists only the printers
// printed on), or Yes for every printer with --yes.
class TTerminalPrinterSettingsDialog : public IPrinterSettingsDialog {
public:
    explicit TTerminalPrinterSettingsDialog(bool assumeYes) : assumeYes_(assumeYes) {}
    bool Edit(const std::string& printerName, TPrinterSetup&) override {
        if (assumeYes_) {
            return true;
        }
        std::cerr << "Print the label on " << printerName << "? [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(std::cin, answer)) {
            std::cerr << "\n";
            return false;
        }
        return answer == "y" || answer == "Y" || answer == "yes";
    }

private:
    bool assumeYes_;
};

int Print(const std::string& text, TSymbology symbology, bool assumeYes) {
    // Fonts and the printer list need a Qt application; no window is shown.
    int argc = 3;
    char name[] = "ostrel-tool";
    char platformOption[] = "-platform";
    char platform[] = "offscreen";
    char* argv[] = {name, platformOption, platform, nullptr};
    QApplication application(argc, argv);

    TLabelMessages messages;
    TTerminalPrinterSettingsDialog dialog(assumeYes);
    TScopedServices services({.Messages = &messages, .PrinterDialog = &dialog});
    for (const std::string& printer : PrintBarcodeLabel(text, symbology)) {
        std::cout << printer << "\n";
    }
    return messages.ErrorShown ? kExitFailure : kExitOk;
}
#endif
} // namespace

int RunLabel(const TArguments& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (args.size() < 2 || args[0] != "print") {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const std::string& text = args[1];
    bool assumeYes = false;
    std::string symbology = "code128";
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--yes") {
            assumeYes = true;
        } else if (args[i] == "--symbology" && i + 1 < args.size() &&
                   (args[i + 1] == "code39" || args[i + 1] == "code128")) {
            symbology = args[++i];
        } else {
            std::cerr << kUsage;
            return kExitUsage;
        }
    }
#if OSTREL_TOOL_PRINT
    return Print(text, symbology == "code39" ? TSymbology::Code39 : TSymbology::Code128, assumeYes);
#else
    (void)text;
    (void)symbology;
    (void)assumeYes;
    std::cerr << "ostrel-tool label: printing needs the GUI build\n";
    return kExitUsage;
#endif
}

} // namespace ostrel::tool
