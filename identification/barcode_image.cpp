#include "identification/barcode_image.h"

#include "identification/qt_painter_canvas.h"

#include <QPainter>

namespace ostrel {

QImage RenderBarcodeImage(std::string_view text, TSymbology symbology, int moduleWidth, int height,
                          int margin) {
    const size_t modules = EncodeBarcode(text, symbology).size();
    if (modules == 0 || moduleWidth <= 0 || height <= 0 || margin < 0) {
        return {};
    }
    QImage image(2 * margin + static_cast<int>(modules) * moduleWidth, 2 * margin + height,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtPainterCanvas canvas(painter);
    DrawBarcode(margin, margin, moduleWidth, height, canvas, text, symbology);
    return image;
}

} // namespace ostrel
