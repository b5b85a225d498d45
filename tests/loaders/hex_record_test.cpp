// Parsing single Intel HEX lines.
#include "loaders/hex_record.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

struct TParseCase {
    const char* Name;
    std::string Line;
    bool Good;
    uint8_t Length;
    uint16_t Address;
    uint8_t RecordType;
    std::vector<uint8_t> Data;
};

TEST(HexRecordTest, ParsesFieldsAndChecksTheSum) {
    const std::string zeros120(240, '0');
    const std::string zeros128(256, '0');
    const TParseCase cases[] = {
        {"data record", ":0300300002337A1E", true, 3, 0x0030, 0, {0x02, 0x33, 0x7A}},
        {"lower-case digits", ":0300300002337a1e", true, 3, 0x0030, 0, {0x02, 0x33, 0x7A}},
        {"end of file", ":00000001FF", true, 0, 0, 1, {}},
        {"extended linear address", ":020000040001F9", true, 2, 0, 4, {0x00, 0x01}},
        {"wrong checksum", ":0300300002337A1F", false, 3, 0x0030, 0, {0x02, 0x33, 0x7A}},
        // A field keeps the digits read before its first non-digit: "3G" is 3.
        {"field stops at a non-digit", ":03003000023G7A4E", true, 3, 0x0030, 0, {0x02, 0x03, 0x7A}},
        // Fields past the line's end read 0, here the checksum.
        {"missing checksum reads 0", ":01000000FF", true, 1, 0, 0, {0xFF}},
        {"eight characters are too few", ":0000000", false, 0, 0, 5, {}},
        {"no colon", "00000001FF", false, 0, 0, 5, {}},
        {"blank line", "", false, 0, 0, 5, {}},
        {"120 data bytes fit in 255 characters", ":78000000" + zeros120 + "88", true, 120, 0, 0,
         std::vector<uint8_t>(120, 0)},
        // 267 characters: cut at 255, the last data byte and the checksum read 0.
        {"a longer line is cut at 255 characters", ":80000000" + zeros128 + "80", false, 128, 0, 0,
         std::vector<uint8_t>(128, 0)},
    };
    for (const TParseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        THexRecord record;
        EXPECT_EQ(record.Parse(c.Line), c.Good);
        EXPECT_EQ(record.Length, c.Length);
        EXPECT_EQ(record.Address, c.Address);
        EXPECT_EQ(record.RecordType, c.RecordType);
        EXPECT_EQ(std::vector<uint8_t>(record.Data.begin(), record.Data.begin() + record.Length),
                  c.Data);
    }
}

TEST(HexRecordTest, ReusedRecordForgetsThePreviousLine) {
    THexRecord record;
    ASSERT_TRUE(record.Parse(":020000040001F9"));
    ASSERT_TRUE(record.Parse(":00000004FC"));
    EXPECT_EQ(record.Length, 0);
    EXPECT_EQ(record.DataByteOrZero(0), 0);
    EXPECT_EQ(record.DataByteOrZero(1), 0);
}

} // namespace
} // namespace ostrel
