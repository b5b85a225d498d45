// Names compared without regard to the case of ASCII letters.
#include "common/ascii_text.h"

#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

struct TCase {
    const char* A;
    const char* B;
    int Order; // the sign of CompareAsciiText(A, B)
};

// Only ASCII letters fold: "_" sits between the upper and the lower case
// letters and stays put, and letters with accents compare as they are.
const TCase kCases[] = {
    {"", "", 0},         {"Configure", "configure", 0},
    {"USB0", "usb0", 0}, {"FPGA_Q", "fpga_q", 0},
    {"a", "b", -1},      {"B", "a", 1},
    {"ab", "abc", -1},   {"abc", "AB", 1},
    {"a_", "aZ", 1},     {"\xC3\xA9", "\xC3\x89", 1},
    {"1", "!", 1},
};

std::u16string Wide(const char* text) {
    return std::u16string(WideString::FromUtf8(text).View());
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(AsciiTextTest, LettersFoldAndNothingElse) {
    for (const TCase& test : kCases) {
        SCOPED_TRACE(std::string(test.A) + " / " + test.B);
        std::string a = test.A;
        std::string b = test.B;
        EXPECT_EQ(SameAsciiText(a, b), test.Order == 0);
        EXPECT_EQ(SameAsciiText(Wide(test.A), Wide(test.B)), test.Order == 0);
        EXPECT_EQ(SameAsciiText(WideString::FromUtf8(a), WideString::FromUtf8(b)), test.Order == 0);
        EXPECT_EQ(Sign(CompareAsciiText(Wide(test.A), Wide(test.B))), test.Order);
        EXPECT_EQ(Sign(CompareAsciiText(Wide(test.B), Wide(test.A))), -test.Order);
    }
}

TEST(AsciiTextTest, CharactersBeyondASingleByteCompareAsTheyAre) {
    EXPECT_FALSE(SameAsciiText(std::u16string(u"\u0101"), std::u16string(u"\u0100")));
    EXPECT_FALSE(SameAsciiText(std::u16string(u"\u0141"), std::u16string(u"\u0161")))
        << "no folding by subtracting 32 outside a to z";
}

} // namespace
} // namespace ostrel
