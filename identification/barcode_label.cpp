#include "identification/barcode_label.h"

#include "identification/qt_painter_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace ostrel {

namespace {
constexpr int kBarsX = 10;
constexpr int kBarsY = 3;
constexpr int kDotsPerModule = 3;
constexpr int kBarsHeight = 120;
constexpr int kTextX = 330;
constexpr int kTextY = 50;
constexpr int kCaptionY = 0;
constexpr int kTextPoints = 6;
constexpr int kCaptionPoints = 7;
// fontconfig serves the metric-compatible Liberation Sans Narrow for it.
constexpr const char* kLabelFont = "Arial Narrow";
constexpr const char* kCaption = "Board No.";

// Draws a line of text whose top left (not its baseline) is at (x, y).
void DrawTextFromTop(QPainter& painter, int x, int y, int points, bool bold, const QString& text) {
    QFont font(kLabelFont);
    font.setPointSize(points);
    font.setBold(bold);
    painter.setFont(font);
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

// Dots per metre of kLabelPrinterDpi, so that point sizes on an image come
// out as on the printer.
int DotsPerMetre() {
    return qRound(kLabelPrinterDpi / 0.0254);
}
} // namespace

void DrawBarcodeLabel(QPainter& painter, std::string_view text, TSymbology symbology) {
    TQtPainterCanvas canvas(painter);
    DrawBarcode(kBarsX, kBarsY, kDotsPerModule, kBarsHeight, canvas, text, symbology);
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    DrawTextFromTop(painter, kTextX, kTextY, kTextPoints, /*bold=*/false,
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    DrawTextFromTop(painter, kTextX, kCaptionY, kCaptionPoints, /*bold=*/true, kCaption);
}

QImage RenderBarcodeLabel(std::string_view text, TSymbology symbology, QSize pageSize) {
    QImage page(pageSize, QImage::Format_RGB32);
    page.setDotsPerMeterX(DotsPerMetre());
    page.setDotsPerMeterY(DotsPerMetre());
    page.fill(Qt::white);
    QPainter painter(&page);
    DrawBarcodeLabel(painter, text, symbology);
    return page;
}

} // namespace ostrel
