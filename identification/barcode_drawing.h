// Drawing a text's barcode on a canvas.
#pragma once

#include "identification/barcode_canvas.h"

#include <string>
#include <string_view>

namespace ostrel {

enum class TSymbology { Code39 = 0, Code128 = 1 };

// The module pattern of text in the symbology.
std::string EncodeBarcode(std::string_view text, TSymbology symbology);

// Module i of the pattern fills the rectangle from (x + i * moduleWidth, y)
// to (x + (i + 1) * moduleWidth, y + height), black for a bar and white for a
// space. Nothing else is drawn: no quiet zone, no text.
void DrawBarcode(int x, int y, int moduleWidth, int height, IBarcodeCanvas& canvas,
                 std::string_view text, TSymbology symbology);

} // namespace ostrel
