// Reading barcodes back from an image with the zbar library, to check a
// label before it is printed.
#pragma once

#include "identification/barcode_drawing.h"

#include <QImage>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The data of every barcode of the symbology that zbar finds in the image,
// in the order zbar reports them; no other symbology is looked for. Code 39
// is read without the full-ASCII extension, so it gives the symbol's own
// characters between start and stop ("+H" where the text has "h").
std::vector<std::string> ReadBarcodes(const QImage& image, TSymbology symbology);

// What ReadBarcodes gives for the barcode of text: the text itself in Code
// 128, its Code 39 characters between start and stop in Code 39. Nothing when
// the barcode cannot carry the whole text: an empty text, or one with a byte
// above 127 (which Code 128 refuses and Code 39 drops).
std::optional<std::string> ExpectedReading(std::string_view text, TSymbology symbology);

} // namespace ostrel
