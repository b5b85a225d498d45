// Code 39 full ASCII: characters and module patterns.
#include "identification/code39.h"

#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

TEST(Code39Test, CharactersOfTheSymbol) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Characters;
    };
    const TCase cases[] = {
        {"U and eight digits", "U12345678", "*U12345678*"},
        {"lower-case letter", "h", "*+H*"},
        {"punctuation", "A-B.C D!", "*A-B.C D/A*"},
        {"control characters", std::string("\x00\x01\x1A\x7F", 4), "*%U$A$Z%T*"},
        {"a star is data, not a start character", "*AB*", "*/JAB/J*"},
        {"characters above 127 vanish", "a\xC3\xA9z", "*+A+Z*"},
        {"nothing left to encode", "\xC3\xA9", ""},
        {"empty text", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Code39Characters(c.Text), c.Characters);
    }
}

TEST(Code39Test, PatternsJoinedWithOneNarrowSpace) {
    const std::string star = "100101101101";
    const std::string a = "110101001011";
    EXPECT_EQ(EncodeCode39("A"), star + "0" + a + "0" + star);
    EXPECT_EQ(EncodeCode39("U12345678").size(), 11u * 12u + 10u);
    EXPECT_EQ(EncodeCode39("h").size(), 4u * 12u + 3u);
    EXPECT_EQ(EncodeCode39(""), "");
}

} // namespace
} // namespace ostrel
