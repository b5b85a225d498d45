// The barcode label of a board as the label printer prints it, in printer
// dots.
#pragma once

#include "identification/barcode_drawing.h"

#include <QImage>
#include <QSize>
#include <string_view>

class QPainter;

namespace ostrel {

// The label printer's resolution in dots per inch (the Brother 9500PC prints
// 360); every label printer is driven at it, so a dot on the label is one dot
// of the drawing.
inline constexpr int kLabelPrinterDpi = 360;

// Draws the label on a painter whose device is in printer dots at
// kLabelPrinterDpi: the bars at (10, 3), 3 dots per module and 120 dots high,
// "Board No." at (330, 0) in 7 point bold and the text at (330, 50) in 6
// point, both "Arial Narrow" in black on white with the top left of their
// line at that point.
void DrawBarcodeLabel(QPainter& painter, std::string_view text, TSymbology symbology);

// The label drawn on a white page of pageSize dots at kLabelPrinterDpi: the
// page exactly as the printer gets it.
QImage RenderBarcodeLabel(std::string_view text, TSymbology symbology, QSize pageSize);

} // namespace ostrel
