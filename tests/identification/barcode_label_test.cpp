// The label page drawn in printer dots, and reading it back with zbar.
#include "identification/barcode_label.h"
#include "identification/barcode_reader.h"
#include "identification/code128.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

bool IsDark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// Rows of the area from x on to the right edge that hold a dark pixel.
std::vector<bool> RowsWithInk(const QImage& image, int fromX) {
    std::vector<bool> rows(static_cast<size_t>(image.height()), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width() && !rows[static_cast<size_t>(y)]; ++x) {
            rows[static_cast<size_t>(y)] = IsDark(image, x, y);
        }
    }
    return rows;
}

TEST(BarcodeLabelTest, TheLabelFontIsLiberationSansNarrow) {
    EXPECT_EQ(QFontInfo(QFont("Arial Narrow")).family(), "Liberation Sans Narrow");
}

TEST(BarcodeLabelTest, BarsStartAtTenThreeWithThreeDotsAModuleAndAreOneHundredTwentyHigh) {
    const std::string pattern = EncodeCode128("U12345678");
    const QImage page = RenderBarcodeLabel("U12345678", TSymbology::Code128, QSize(700, 200));
    ASSERT_EQ(page.size(), QSize(700, 200));
    EXPECT_EQ(page.logicalDpiX(), kLabelPrinterDpi);
    EXPECT_EQ(page.logicalDpiY(), kLabelPrinterDpi);
    for (size_t i = 0; i < pattern.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "module " << i);
        const bool bar = pattern[i] == '1';
        for (int dot = 0; dot < 3; ++dot) {
            const int x = 10 + 3 * static_cast<int>(i) + dot;
            EXPECT_EQ(IsDark(page, x, 3), bar);
            EXPECT_EQ(IsDark(page, x, 122), bar);
            EXPECT_FALSE(IsDark(page, x, 2));
            EXPECT_FALSE(IsDark(page, x, 123));
        }
    }
    for (int y = 0; y < 200; ++y) {
        EXPECT_FALSE(IsDark(page, 9, y)) << y;
    }
}

// "Board No." in 7 point bold hangs from y 0 and the text in 6 point from y
// 50, both from x 330: at 360 dots per inch a 7 point line is 35 dots and a
// 6 point line 30, so nothing is inked from 45 to 49 nor below 90.
TEST(BarcodeLabelTest, CaptionAndTextHangFromTheirPointsRightOfTheBars) {
    const QImage page = RenderBarcodeLabel("U12345678", TSymbology::Code128, QSize(700, 200));
    page.save(QString(OSTREL_BINARY_DIR) + "/label-U12345678-code128-small-page.png");
    const std::vector<bool> rows = RowsWithInk(page, 330);
    auto inkIn = [&](int from, int to) {
        return std::find(rows.begin() + from, rows.begin() + to, true) != rows.begin() + to;
    };
    EXPECT_TRUE(inkIn(0, 12));
    EXPECT_TRUE(inkIn(20, 35));
    EXPECT_FALSE(inkIn(45, 50));
    EXPECT_TRUE(inkIn(50, 62));
    EXPECT_TRUE(inkIn(70, 80));
    EXPECT_FALSE(inkIn(90, 200));
    for (int y = 0; y < 200; ++y) {
        EXPECT_FALSE(IsDark(page, 329, y)) << y;
    }
}

TEST(BarcodeLabelTest, LabelsReadBackAsWhatTheirBarcodeCarries) {
    struct TCase {
        std::string Text;
        TSymbology Symbology;
        std::string Reading;
    };
    const TCase cases[] = {
        {"U12345678", TSymbology::Code128, "U12345678"},
        {"U00000000", TSymbology::Code128, "U00000000"},
        {"hello", TSymbology::Code128, "hello"},
        {"A\tB", TSymbology::Code128, "A\tB"},
        {"U12345678", TSymbology::Code39, "U12345678"},
        {"hello", TSymbology::Code39, "+H+E+L+L+O"},
        {"A-B.C $/+%", TSymbology::Code39, "A-B.C /D/O/K/E"},
        {"x*y", TSymbology::Code39, "+X/J+Y"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text + (c.Symbology == TSymbology::Code39 ? " code39" : " code128"));
        EXPECT_EQ(ExpectedReading(c.Text, c.Symbology), c.Reading);
        const QImage page = RenderBarcodeLabel(c.Text, c.Symbology, QSize(1400, 300));
        EXPECT_EQ(ReadBarcodes(page, c.Symbology), std::vector<std::string>{c.Reading});
    }
}

TEST(BarcodeLabelTest, OnlyTheAskedSymbologyIsRead) {
    const QImage page = RenderBarcodeLabel("U12345678", TSymbology::Code128, QSize(700, 200));
    EXPECT_TRUE(ReadBarcodes(page, TSymbology::Code39).empty());
    EXPECT_TRUE(ReadBarcodes(QImage(), TSymbology::Code128).empty());
}

TEST(BarcodeLabelTest, TextsTheBarcodeCannotCarryHaveNoReading) {
    for (TSymbology symbology : {TSymbology::Code39, TSymbology::Code128}) {
        SCOPED_TRACE(static_cast<int>(symbology));
        EXPECT_EQ(ExpectedReading("", symbology), std::nullopt);
        EXPECT_EQ(ExpectedReading("caf\xC3\xA9", symbology), std::nullopt);
        EXPECT_TRUE(
            ReadBarcodes(RenderBarcodeLabel("", symbology, QSize(700, 200)), symbology).empty());
    }
}

// Bars that run off the page are cut: no reader finds the symbol's end.
TEST(BarcodeLabelTest, ABarcodeWiderThanThePageDoesNotReadBack) {
    const std::string text(40, 'W');
    EXPECT_TRUE(ReadBarcodes(RenderBarcodeLabel(text, TSymbology::Code128, QSize(1000, 200)),
                             TSymbology::Code128)
                    .empty());
    EXPECT_EQ(ReadBarcodes(RenderBarcodeLabel(text, TSymbology::Code128, QSize(1500, 200)),
                           TSymbology::Code128),
              std::vector<std::string>{text});
}

} // namespace
} // namespace ostrel
