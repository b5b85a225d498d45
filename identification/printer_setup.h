// A printer set up for one job: the Qt printer whose settings the printer
// settings dialog edits and which the job is then printed on.
#pragma once

#include <QPrinter>
#include <QPrinterInfo>

namespace ostrel {

class TPrinterSetup {
public:
    explicit TPrinterSetup(const QPrinterInfo& printer)
        : printer_(printer, QPrinter::HighResolution) {}
    QPrinter& Printer() { return printer_; }

private:
    QPrinter printer_;
};

} // namespace ostrel
