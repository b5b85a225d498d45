// RomId text to driver ROM words and back, as Select reads it.
#include "identification/onewire/one_wire_rom_id.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RomIdTest, ReadsEachPairAsAHexNumberForByteSevenDownToZero) {
    const TRomWords rom{0x12, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    EXPECT_EQ(RomIdFromRom(rom), "A200000001B81C12");
    EXPECT_EQ(RomFromRomId("A200000001B81C12"), rom);
    EXPECT_EQ(RomFromRomId("a200000001b81c12"), rom);
    EXPECT_EQ(RomFromRomId("A2000000"), (TRomWords{0, 0, 0, 0, 0, 0, 0, 0xA2}))
        << "missing pairs read as 0";
}

TEST(RomIdTest, ParsesOnePairWithBlanksPrefixesAndEitherCase) {
    const std::pair<const char*, uint8_t> cases[] = {
        {"7f", 0x7F}, {"7F", 0x7F}, {" 7", 0x07}, {"7 ", 0x07}, {"$F", 0x0F}, {"0x", 0x00},
        {"$", 0x00},  {"", 0x00},   {"G1", 0x00}, {"1-", 0x00}, {"  ", 0x00}, {"0xA", 0x0A},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseRomIdByte(text), value);
    }
}

} // namespace
} // namespace ostrel
