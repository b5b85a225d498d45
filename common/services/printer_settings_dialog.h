// The settings dialog of a printer, shown before a job goes to it: the
// operator adjusts the printer's settings for the job and confirms, or
// cancels and the printer is skipped.
#pragma once

#include <string>

namespace ostrel {

// One printer set up for a job: its page, resolution and driver options.
// Defined by the printing code; opaque to everything else.
class TPrinterSetup;

class IPrinterSettingsDialog {
public:
    virtual ~IPrinterSettingsDialog() = default;
    // Shows the settings of the named printer as setup holds them and writes
    // the operator's changes back into setup. True only when the operator
    // confirms.
    virtual bool Edit(const std::string& printerName, TPrinterSetup& setup) = 0;
};

} // namespace ostrel
