// A barcode canvas over a Qt painter: the label preview and PNG output.
#pragma once

#include "identification/barcode_canvas.h"

class QPainter;

namespace ostrel {

class TQtPainterCanvas : public IBarcodeCanvas {
public:
    // The painter must outlive the canvas.
    explicit TQtPainterCanvas(QPainter& painter) : painter_(painter) {}
    void FillRectangle(int left, int top, int right, int bottom, TBarColor color) override;

private:
    QPainter& painter_;
};

} // namespace ostrel
