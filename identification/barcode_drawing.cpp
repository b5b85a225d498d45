#include "identification/barcode_drawing.h"

#include "identification/code128.h"
#include "identification/code39.h"

namespace ostrel {

std::string EncodeBarcode(std::string_view text, TSymbology symbology) {
    switch (symbology) {
    case TSymbology::Code39:
        return EncodeCode39(text);
    case TSymbology::Code128:
        return EncodeCode128(text);
    }
    return {};
}

void DrawBarcode(int x, int y, int moduleWidth, int height, IBarcodeCanvas& canvas,
                 std::string_view text, TSymbology symbology) {
    std::string pattern = EncodeBarcode(text, symbology);
    for (size_t i = 0; i < pattern.size(); ++i) {
        int left = x + static_cast<int>(i) * moduleWidth;
        canvas.FillRectangle(left, y, left + moduleWidth, y + height,
                             pattern[i] == '1' ? TBarColor::Black : TBarColor::White);
    }
}

} // namespace ostrel
