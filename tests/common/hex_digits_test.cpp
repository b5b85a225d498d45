// The hexadecimal digit table and the digit-pair text of bytes.
#include "common/hex_digits.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

static_assert(HexDigitValue('7') == 7 && HexDigitValue('b') == 11 && HexDigitValue('F') == 15,
              "the table is usable at compile time");

TEST(HexDigitsTest, EveryCharacterAgreesWithTheCLibrary) {
    for (int code = 0; code < 256; ++code) {
        char c = static_cast<char>(code);
        SCOPED_TRACE(code);
        const char digit[2] = {c, '\0'};
        char* end = nullptr;
        long value = std::strtol(digit, &end, 16);
        bool isDigit = code != 0 && end == digit + 1;
        if (isDigit) {
            EXPECT_EQ(HexDigitValue(c), value);
        } else {
            EXPECT_EQ(HexDigitValue(c), kNotHexDigit);
        }
    }
}

TEST(HexDigitsTest, BytesAsDigitPairs) {
    struct TCase {
        std::vector<uint8_t> Bytes;
        const char* Separator;
        const char* Text;
    };
    const TCase cases[] = {
        {{}, "", ""},
        {{0x00}, " ", "00"},
        {{0x0A, 0xF0, 0xFF}, "", "0AF0FF"},
        {{0x54, 0x42, 0x20}, " ", "54 42 20"},
        {{0x01, 0x23}, ", ", "01, 23"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Text);
        EXPECT_EQ(HexText(test.Bytes, test.Separator), test.Text);
    }
    std::string appended = "x";
    AppendHexByte(appended, 0xC3);
    EXPECT_EQ(appended, "xC3");
}

} // namespace
} // namespace ostrel
