// Code 128: tokens, set changes, check symbol and patterns.
#include "identification/code128.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

TEST(Code128Test, SymbolsOfTheWorkedExamples) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<int> Symbols;
    };
    const TCase cases[] = {
        {"U12345678: Start A, U, code C, four pairs",
         "U12345678",
         {103, 53, 99, 12, 34, 56, 78, 38, 106}},
        {"AB: (103 + 33 + 68) mod 103 = 101", "AB", {103, 33, 34, 101, 106}},
        {"123: a pair, then code A for the odd digit", "123", {105, 12, 101, 19, 67, 106}},
        {"a: Start B, 65, check 66", "a", {104, 65, 66, 106}},
        {"U and eight zeros", "U00000000", {103, 53, 99, 0, 0, 0, 0, 45, 106}},
        {"even run of digits", "1234", {105, 12, 34, 82, 106}},
        {"lower case then an odd digit switches to A", "a1", {104, 65, 101, 17, 10, 106}},
        {"control character in set A", "A\tB", {103, 33, 73, 34, 75, 106}},
        {"DEL is the last set B character", "\x7F", {104, 95, 96, 106}},
        {"set changes at every change", "x12y", {104, 88, 99, 12, 100, 89, 35, 106}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Code128Symbols(c.Text), c.Symbols);
    }
}

TEST(Code128Test, PatternIsTheSymbolsJoined) {
    EXPECT_EQ(EncodeCode128("a"),
              std::string("11010010000") + "10010110000" + "10010000110" + "1100011101011");
    EXPECT_EQ(EncodeCode128("U12345678").size(), 101u);
}

TEST(Code128Test, TextsWithNothingToEncodeOrCharactersAbove127AreRefused) {
    const std::string texts[] = {"", "caf\xC3\xA9", "\xFF", std::string(100000, 'A') + "\x80"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        EXPECT_TRUE(Code128Symbols(text).empty());
        EXPECT_EQ(EncodeCode128(text), "");
    }
}

} // namespace
} // namespace ostrel
