// Drawing a barcode as one filled rectangle per module.
#include "identification/barcode_drawing.h"
#include "identification/code128.h"
#include "identification/code39.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

class TRecordingCanvas : public IBarcodeCanvas {
public:
    struct TFill {
        int Left, Top, Right, Bottom;
        TBarColor Color;
        friend bool operator==(const TFill&, const TFill&) = default;
    };
    void FillRectangle(int left, int top, int right, int bottom, TBarColor color) override {
        Fills.push_back({left, top, right, bottom, color});
    }
    std::vector<TFill> Fills;
};

TEST(BarcodeDrawingTest, EveryModuleIsOneRectangleFromLeftToRight) {
    TRecordingCanvas canvas;
    DrawBarcode(/*x=*/10, /*y=*/3, /*moduleWidth=*/3, /*height=*/120, canvas, "a",
                TSymbology::Code128);
    const std::string pattern = EncodeCode128("a");
    ASSERT_EQ(canvas.Fills.size(), pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        SCOPED_TRACE(i);
        const int left = 10 + 3 * static_cast<int>(i);
        EXPECT_EQ(canvas.Fills[i], (TRecordingCanvas::TFill{left, 3, left + 3, 123,
                                                            pattern[i] == '1' ? TBarColor::Black
                                                                              : TBarColor::White}));
    }
}

TEST(BarcodeDrawingTest, SymbologyChoosesTheEncoderAndEmptyPatternsDrawNothing) {
    EXPECT_EQ(EncodeBarcode("h", TSymbology::Code39), EncodeCode39("h"));
    EXPECT_EQ(EncodeBarcode("h", TSymbology::Code128), EncodeCode128("h"));
    EXPECT_EQ(static_cast<int>(TSymbology::Code39), 0);
    EXPECT_EQ(static_cast<int>(TSymbology::Code128), 1);

    TRecordingCanvas canvas;
    DrawBarcode(0, 0, 1, 33, canvas, "h", TSymbology::Code39);
    EXPECT_EQ(canvas.Fills.size(), EncodeCode39("h").size());
    EXPECT_EQ(canvas.Fills.back().Right, static_cast<int>(EncodeCode39("h").size()));
    canvas.Fills.clear();
    DrawBarcode(0, 0, 1, 33, canvas, "", TSymbology::Code128);
    DrawBarcode(0, 0, 1, 33, canvas, "\xC3\xA9", TSymbology::Code128);
    EXPECT_TRUE(canvas.Fills.empty());
}

} // namespace
} // namespace ostrel
