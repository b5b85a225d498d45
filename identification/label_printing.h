// Printing a board's barcode label on the label printers.
#pragma once

#include "identification/barcode_drawing.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// What a printer's name contains, in this case, for it to be a label printer.
inline constexpr std::string_view kLabelPrinterMark = "9500PC";

// Prints the label of text on every label printer, in the order of Qt's
// printer list (the CUPS queues). Each label printer gets its settings
// dialog in turn; a cancelled dialog skips it. Then the page each confirmed
// printer is about to print is drawn to an image and read back: unless every
// page reads back as the text, the operator gets an error and nothing is
// printed anywhere. Each confirmed printer then gets one page in a job named
// "Barcode Print: " + text. With no label printer, nothing is printed and
// nothing said. Returns the names of the printers printed on.
std::vector<std::string> PrintBarcodeLabel(std::string_view text, TSymbology symbology);

} // namespace ostrel
