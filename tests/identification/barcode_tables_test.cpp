// The fixed barcode tables hold what the published symbologies demand.
#include "identification/barcode_tables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace ostrel {
namespace {

// Widths of the alternating bar and space elements of a module pattern.
std::vector<int> ElementWidths(std::string_view pattern) {
    std::vector<int> widths;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i == 0 || pattern[i] != pattern[i - 1]) {
            widths.push_back(0);
        }
        ++widths.back();
    }
    return widths;
}

TEST(BarcodeTablesTest, Code39HasNineElementsThreeWideInValueOrder) {
    const std::string order = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
    ASSERT_EQ(std::size(kCodePatterns39), order.size());
    std::set<std::string_view> distinct;
    for (const TCodePattern39& row : kCodePatterns39) {
        SCOPED_TRACE(row.Character);
        EXPECT_EQ(row.Character, order[static_cast<size_t>(row.Value)]);
        EXPECT_EQ(row.Pattern.size(), 12u);
        EXPECT_EQ(row.Pattern.front(), '1');
        EXPECT_EQ(row.Pattern.back(), '1');
        std::vector<int> widths = ElementWidths(row.Pattern);
        EXPECT_EQ(widths.size(), 9u);
        EXPECT_EQ(std::ranges::count(widths, 2), 3);
        distinct.insert(row.Pattern);
    }
    EXPECT_EQ(distinct.size(), order.size());
    EXPECT_EQ(kCodePatterns39[43].Pattern, "100101101101"); // "*"
}

TEST(BarcodeTablesTest, Code39FullAsciiMapsEveryCharacterToCode39Characters) {
    const std::string code39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    ASSERT_EQ(std::size(kCharMap39), 128u);
    std::set<std::string_view> distinct;
    for (int c = 0; c < 128; ++c) {
        SCOPED_TRACE(c);
        const TCharMap39& row = kCharMap39[c];
        EXPECT_EQ(static_cast<unsigned char>(row.Character), c);
        ASSERT_TRUE(row.Replacement.size() == 1 || row.Replacement.size() == 2);
        EXPECT_TRUE(std::ranges::all_of(
            row.Replacement, [&](char r) { return code39.find(r) != std::string::npos; }));
        if (row.Replacement.size() == 1) {
            EXPECT_EQ(row.Replacement[0], static_cast<char>(c));
        }
        distinct.insert(row.Replacement);
    }
    EXPECT_EQ(distinct.size(), 128u);
    EXPECT_EQ(kCharMap39[0].Replacement, "%U");
    EXPECT_EQ(kCharMap39[1].Replacement, "$A");
    EXPECT_EQ(kCharMap39[26].Replacement, "$Z");
    EXPECT_EQ(kCharMap39[int{'!'}].Replacement, "/A");
    EXPECT_EQ(kCharMap39[int{'a'}].Replacement, "+A");
    EXPECT_EQ(kCharMap39[int{'z'}].Replacement, "+Z");
    EXPECT_EQ(kCharMap39[127].Replacement, "%T");
}

TEST(BarcodeTablesTest, Code128SymbolsAndTheirCharacters) {
    ASSERT_EQ(std::size(kCodePatterns128), 107u);
    std::set<std::string_view> distinct;
    for (const TCodePattern128& row : kCodePatterns128) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(row.Value, &row - kCodePatterns128);
        const bool stop = row.Value == kCode128Stop;
        EXPECT_EQ(row.Pattern.size(), stop ? 13u : 11u);
        std::vector<int> widths = ElementWidths(row.Pattern);
        EXPECT_EQ(widths.size(), stop ? 7u : 6u);
        EXPECT_TRUE(std::ranges::all_of(widths, [](int w) { return w >= 1 && w <= 4; }));
        // Bar modules of every symbol add up to an even number.
        int bars = 0;
        for (size_t i = 0; i < widths.size(); i += 2) {
            bars += widths[i];
        }
        EXPECT_EQ(bars % 2, 0);
        distinct.insert(row.Pattern.substr(0, 11));

        if (row.Value < 64) {
            EXPECT_EQ(row.CharacterA, ' ' + row.Value);
            EXPECT_EQ(row.CharacterB, ' ' + row.Value);
        } else if (row.Value < 96) {
            EXPECT_EQ(row.CharacterA, row.Value - 64);
            EXPECT_EQ(row.CharacterB, row.Value + 32);
        } else {
            EXPECT_EQ(row.CharacterA, -1);
            EXPECT_EQ(row.CharacterB, -1);
        }
        if (row.Value < 100) {
            EXPECT_EQ(std::stoi(std::string(row.PairC)), row.Value);
            EXPECT_EQ(row.PairC.size(), 2u);
        } else {
            EXPECT_TRUE(row.PairC.empty());
        }
    }
    EXPECT_EQ(distinct.size(), 107u);
    EXPECT_EQ(kCodePatterns128[kCode128StartA].Pattern, "11010000100");
    EXPECT_EQ(kCodePatterns128[kCode128StartB].Pattern, "11010010000");
    EXPECT_EQ(kCodePatterns128[kCode128StartC].Pattern, "11010011100");
    EXPECT_EQ(kCodePatterns128[kCode128Stop].Pattern, "1100011101011");
}

} // namespace
} // namespace ostrel
