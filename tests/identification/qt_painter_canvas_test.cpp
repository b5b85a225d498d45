// The Qt painter canvas and the barcode image drawn through it.
#include "identification/barcode_image.h"
#include "identification/code128.h"
#include "identification/qt_painter_canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(QtPainterCanvasTest, FillsExactlyTheRectangle) {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        TQtPainterCanvas canvas(painter);
        canvas.FillRectangle(2, 3, 5, 7, TBarColor::Black);
        canvas.FillRectangle(5, 3, 6, 7, TBarColor::White);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            QRgb want = qRgb(255, 0, 0);
            if (y >= 3 && y < 7 && x >= 2 && x < 5) {
                want = qRgb(0, 0, 0);
            } else if (y >= 3 && y < 7 && x == 5) {
                want = qRgb(255, 255, 255);
            }
            EXPECT_EQ(image.pixel(x, y), want);
        }
    }
}

TEST(QtPainterCanvasTest, BarcodeImageHasTheMarginAndOneColumnPerModulePixel) {
    const std::string pattern = EncodeCode128("U12345678");
    QImage image = RenderBarcodeImage("U12345678", TSymbology::Code128, /*moduleWidth=*/2,
                                      /*height=*/30, /*margin=*/5);
    ASSERT_EQ(image.width(), 10 + 2 * static_cast<int>(pattern.size()));
    ASSERT_EQ(image.height(), 40);
    image.save(QString(OSTREL_BINARY_DIR) + "/barcode-U12345678.png");
    const QRgb white = qRgb(255, 255, 255);
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(image.pixel(x, 2), white);
        EXPECT_EQ(image.pixel(x, 37), white);
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        const int x = 5 + 2 * static_cast<int>(i);
        const QRgb want = pattern[i] == '1' ? qRgb(0, 0, 0) : white;
        EXPECT_EQ(image.pixel(x, 5), want) << "module " << i;
        EXPECT_EQ(image.pixel(x + 1, 34), want) << "module " << i;
    }
    EXPECT_TRUE(RenderBarcodeImage("", TSymbology::Code128, 2, 30, 5).isNull());
    EXPECT_TRUE(RenderBarcodeImage("A", TSymbology::Code128, 0, 30, 5).isNull());
}

} // namespace
} // namespace ostrel
