// The 32-byte identity record page and the page classes.
#include "common/hex_digits.h"
#include "identification/identity_record.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using TPage = std::array<uint8_t, kIdentityPageSize>;

TPage Filled(uint8_t value) {
    TPage page;
    page.fill(value);
    return page;
}

std::vector<uint8_t> Bytes(const TPage& page) {
    return {page.begin(), page.end()};
}

TEST(IdentityRecordTest, EncodesTheTestBoardExample) {
    TPage page = Filled(0x00);
    ASSERT_TRUE(EncodeIdentity("TB", 5, 1, page));
    EXPECT_EQ(Bytes(page), (std::vector<uint8_t>{0x54, 0x42, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                                                 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                                                 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(DecodeIdentity(page), (TIdentity{"TB", 5, 1}));
    EXPECT_EQ(HexText(std::span(page).first(16), " "),
              "54 42 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
}

TEST(IdentityRecordTest, ClassIdentifierOf16CharactersFillsTheField) {
    TPage page = Filled(0xFF);
    ASSERT_TRUE(EncodeIdentity("QUENDLE-MAIN-R07", 0x01020304, 0x7FFFFFFF, page));
    EXPECT_EQ(std::string(page.begin(), page.begin() + 16), "QUENDLE-MAIN-R07");
    EXPECT_EQ(HexText(std::span(page).subspan(16, 8), " "), "01 02 03 04 7F FF FF FF");
    EXPECT_EQ(DecodeIdentity(page), (TIdentity{"QUENDLE-MAIN-R07", 0x01020304, 0x7FFFFFFF}));
}

TEST(IdentityRecordTest, RefusesAndLeavesThePageAsItWas) {
    struct TCase {
        const char* Name;
        std::string ClassId;
        int32_t Batch;
        int32_t Vendor;
    };
    const TCase cases[] = {
        {"batch 0", "TB", 0, 1},
        {"negative batch", "TB", -5, 1},
        {"vendor 0", "TB", 5, 0},
        {"empty class identifier", "", 5, 1},
        {"17 characters", "QUENDLE-MAIN-R07X", 5, 1},
        {"non-ASCII (UTF-8) character", "Board\xC3\xA9", 5, 1},
        {"control character", "TB\t1", 5, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPage page = Filled(0x3C);
        EXPECT_FALSE(EncodeIdentity(c.ClassId, c.Batch, c.Vendor, page));
        EXPECT_EQ(page, Filled(0x3C));
    }
}

TEST(IdentityRecordTest, DecodingTrimsBlanksAndControlCharacters) {
    TPage page = Filled(0xFF);
    const std::string field("\t  A B\x01  \x7F\x00\x00\x00   ", 16);
    std::copy(field.begin(), field.end(), page.begin());
    EXPECT_EQ(DecodeIdentity(page), (TIdentity{"A B", -1, -1}));

    // A class field cut short keeps its unwritten bytes, read as Latin-1.
    TPage cut = Filled(0xFF);
    cut[0] = 'T';
    cut[1] = 'B';
    std::string expected = "TB";
    for (int i = 0; i < 14; ++i) {
        expected += "\xC3\xBF"; // U+00FF
    }
    EXPECT_EQ(DecodeIdentity(cut).ClassId, expected);
}

TEST(IdentityRecordTest, PageClasses) {
    TPage record = Filled(0xFF);
    ASSERT_TRUE(EncodeIdentity("TB", 5, 1, record));
    TPage cutShort = Filled(0xFF);
    cutShort[0] = 'T';
    TPage blankClassWrittenRest = Filled(0xFF);
    blankClassWrittenRest[20] = 0x00;
    TPage almostScratched = Filled(0x00);
    almostScratched[31] = 0x01;

    struct TCase {
        const char* Name;
        TPage Page;
        bool Scratched, Blank, Unwritten, FullClassField;
    };
    const TCase cases[] = {
        {"unwritten", Filled(0xFF), false, true, true, false},
        {"scratched", Filled(0x00), true, false, false, true},
        {"record", record, false, false, false, true},
        {"class field cut short", cutShort, false, false, false, false},
        {"blank class field, later bytes written", blankClassWrittenRest, false, true, true, false},
        {"one bit short of scratched", almostScratched, false, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsPageScratched(c.Page), c.Scratched);
        EXPECT_EQ(IsPageBlank(c.Page), c.Blank);
        EXPECT_EQ(IsPageUnwritten(c.Page), c.Unwritten);
        EXPECT_EQ(HasFullClassField(c.Page), c.FullClassField);
    }
}

TEST(IdentityRecordTest, CanOverwriteOnlyWhereNoBitHasToComeBack) {
    TPage record = Filled(0xFF);
    ASSERT_TRUE(EncodeIdentity("TB", 5, 1, record));
    TPage other = Filled(0xFF);
    ASSERT_TRUE(EncodeIdentity("TC", 5, 1, other)); // 'C' needs bit 0 that 'B' cleared
    TPage lower = Filled(0xFF);
    ASSERT_TRUE(EncodeIdentity("TB", 4, 1, lower)); // 4 only clears bits of 5

    EXPECT_TRUE(CanOverwrite(Filled(0xFF), record));
    EXPECT_TRUE(CanOverwrite(record, record));
    EXPECT_FALSE(CanOverwrite(Filled(0x00), record));
    EXPECT_FALSE(CanOverwrite(record, other));
    EXPECT_TRUE(CanOverwrite(record, lower));
    EXPECT_FALSE(CanOverwrite(lower, record));
}

} // namespace
} // namespace ostrel
