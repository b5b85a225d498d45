#include "station/barcode_preview.h"

#include "identification/qt_painter_canvas.h"

#include <QPainter>

namespace ostrel {

TBarcodePreview::TBarcodePreview(QWidget* parent) : QWidget(parent) {
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void TBarcodePreview::ShowBarcode(const QString& text, TSymbology symbology) {
    text_ = text;
    symbology_ = symbology;
    update();
}

void TBarcodePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TQtPainterCanvas canvas(painter);
    DrawBarcode(0, 0, 1, kBarHeight, canvas, text_.toStdString(), symbology_);
}

} // namespace ostrel
