// The surface barcodes are drawn on: filled rectangles in the canvas's units.
#pragma once

namespace ostrel {

enum class TBarColor { White, Black };

class IBarcodeCanvas {
public:
    virtual ~IBarcodeCanvas() = default;
    // Fills the rectangle from (left, top) up to, not including, (right, bottom).
    virtual void FillRectangle(int left, int top, int right, int bottom, TBarColor color) = 0;
};

} // namespace ostrel
