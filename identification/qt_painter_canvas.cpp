#include "identification/qt_painter_canvas.h"

#include <QPainter>

namespace ostrel {

void TQtPainterCanvas::FillRectangle(int left, int top, int right, int bottom, TBarColor color) {
    painter_.fillRect(QRect(left, top, right - left, bottom - top),
                      color == TBarColor::Black ? Qt::black : Qt::white);
}

} // namespace ostrel
