// A barcode as an image: the pattern drawn on white with a margin around it.
#pragma once

#include "identification/barcode_drawing.h"

#include <QImage>
#include <string_view>

namespace ostrel {

// An image (2 * margin + modules * moduleWidth) wide and (2 * margin +
// height) high, white, with the barcode drawn at (margin, margin). A null
// image when the text has no pattern in the symbology or a size is not
// positive (the margin may be 0).
QImage RenderBarcodeImage(std::string_view text, TSymbology symbology, int moduleWidth, int height,
                          int margin);

} // namespace ostrel
