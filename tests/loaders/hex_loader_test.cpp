// Loading Intel HEX files: data and extended linear address records, bad
// lines counted and reported, nothing written past the image's end.
#include "common/testing/fake_services.h"
#include "loaders/file_name.h"
#include "loaders/hex_loader.h"
#include "tests/loaders/guarded_image.h"
#include "tests/loaders/hex_line.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using testing::FakeOperatorMessages;
using testing::FakeServices;
using testing::HexLine;
using testing::TGuardedImage;
using testing::TScratchFolder;

const std::string kEnd = ":00000001FF";

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::string Summary(uint32_t lines) {
    return "Errors Found When Loading Hex File: case.hex\r\r     Lines With Errors: " +
           std::to_string(lines);
}

struct THexCase {
    const char* Name;
    std::string Text;
    size_t ImageCells;
    bool Ok;
    uint32_t Size;
    uint32_t Errors;
    std::vector<std::string> Messages;
    std::vector<std::pair<size_t, uint32_t>> Cells;
};

TEST(HexLoaderTest, LoadsRecordsAndCountsRefusedLines) {
    std::vector<uint8_t> sixteen;
    for (uint8_t i = 0; i < 16; ++i) {
        sixteen.push_back(static_cast<uint8_t>(0xF0 + i));
    }
    const std::string badChecksum = ":0100100055AB";
    const THexCase cases[] = {
        {"only an end-of-file record", Lines({kEnd}), 65536, true, 0, 0, {}, {}},
        {"16 bytes at FFF0 end at 65536",
         Lines({HexLine(0, 0xFFF0, sixteen), kEnd}),
         65536,
         true,
         65536,
         0,
         {},
         {{0xFFEF, 0}, {0xFFF0, 0xF0}, {0xFFFF, 0xFF}}},
        {"extended linear address moves data to 65536",
         Lines({HexLine(4, 0, {0x00, 0x01}), HexLine(0, 0x0002, {0x11, 0x22}), kEnd}),
         65536 + 16,
         true,
         65536 + 4,
         0,
         {},
         {{0x0002, 0}, {0x10002, 0x11}, {0x10003, 0x22}}},
        {"bad checksum counted, its data not loaded, good lines loaded",
         Lines({HexLine(0, 0x0000, {0xAA}), badChecksum, HexLine(0, 0x0020, {0xBB}), kEnd}),
         65536,
         false,
         0x21,
         1,
         {"Hex File Error : Line 2", Summary(1)},
         {{0x0000, 0xAA}, {0x0010, 0}, {0x0020, 0xBB}}},
        {"blank line is bad",
         Lines({HexLine(0, 0x0000, {0x55}), "", kEnd}),
         65536,
         false,
         1,
         1,
         {"Hex File Error : Line 2", Summary(1)},
         {{0x0000, 0x55}}},
        {"only the first bad line has its own box",
         Lines({HexLine(0, 0x0000, {0x01}), "garbage", kEnd, ":0000"}),
         65536,
         false,
         1,
         2,
         {"Hex File Error : Line 2", Summary(2)},
         {{0x0000, 0x01}}},
        {"lower-case digits",
         Lines({":02abcd00c0fec8", kEnd}),
         65536,
         true,
         0xABCF,
         0,
         {},
         {{0xABCD, 0xC0}, {0xABCE, 0xFE}}},
        {"records after end of file are used",
         Lines({kEnd, HexLine(0, 0x0100, {0x42})}),
         65536,
         true,
         0x101,
         0,
         {},
         {{0x0100, 0x42}}},
        {"segment and start address records are passed over",
         Lines({HexLine(2, 0, {0x10, 0x00}), HexLine(3, 0, {0, 0, 0, 0}),
                HexLine(5, 0, {0, 0, 0x10, 0}), HexLine(0, 0x0004, {0x99}), kEnd}),
         65536,
         true,
         5,
         0,
         {},
         {{0x0004, 0x99}}},
        {"CR LF and lone CR end lines, no final line end",
         HexLine(0, 0, {0x11}) + "\r\n" + HexLine(0, 1, {0x22}) + "\r" + kEnd,
         65536,
         true,
         2,
         0,
         {},
         {{0, 0x11}, {1, 0x22}}},
        {"a record past the image's end is refused and counted",
         Lines({HexLine(0, 0x0000, {0x01}), HexLine(4, 0, {0x00, 0x01}),
                HexLine(0, 0x0000, {0x77, 0x78}), kEnd}),
         65536,
         false,
         1,
         1,
         {"Hex File Error : Line 3 : Address Beyond Memory Image", Summary(1)},
         {{0x0000, 0x01}}},
        {"a record reaching past the end writes none of its bytes",
         Lines({HexLine(0, 0xFFFE, {0x01, 0x02, 0x03}), kEnd}),
         65536,
         false,
         0,
         1,
         {"Hex File Error : Line 1 : Address Beyond Memory Image", Summary(1)},
         {{0xFFFE, 0}, {0xFFFF, 0}}},
        {"a record ending exactly at the image's end fits",
         Lines({HexLine(0, 0xFFFE, {0x01, 0x02, 0x03}), kEnd}),
         65536 + 1,
         true,
         65536 + 1,
         0,
         {},
         {{0xFFFE, 1}, {0x10000, 3}}},
        {"an empty file loads nothing", "", 65536, true, 0, 0, {}, {}},
    };
    TScratchFolder folder;
    for (const THexCase& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::FakeServices services;
        TGuardedImage image(c.ImageCells);
        uint32_t size = 99;
        uint32_t errors = 99;
        EXPECT_EQ(LoadHexFile(folder.Write("case.hex", c.Text), image.Image(), size, errors), c.Ok);
        EXPECT_EQ(size, c.Size);
        EXPECT_EQ(errors, c.Errors);
        EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error), c.Messages);
        for (auto [address, value] : c.Cells) {
            EXPECT_EQ(image[address], value) << "cell " << address;
        }
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(HexLoaderTest, MissingOrUnreadableFileShowsItsBoxThenTheSummary) {
    TScratchFolder folder;
    const std::string absent = folder.PathOf("absent.hex");
    const std::string folderPath = folder.PathOf("folder.hex");
    std::filesystem::create_directory(folderPath);
    struct TCase {
        std::string Path;
        std::string FirstBox;
    };
    const TCase cases[] = {
        {absent, "File " + absent + " Not Found"},
        {folderPath, "File " + folderPath + " Cannot Be Read: Is a directory"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        FakeServices services;
        TGuardedImage image(65536);
        uint32_t size = 99;
        uint32_t errors = 99;
        EXPECT_FALSE(LoadHexFile(c.Path, image.Image(), size, errors));
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(errors, 0u);
        EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error),
                  (std::vector<std::string>{
                      c.FirstBox, "Errors Found When Loading Hex File: " + ExtractFileName(c.Path) +
                                      "\r\r     Lines With Errors: 0"}));
    }
}

// The file is read in 1 MiB pieces: a CR LF split between two pieces ends one
// line, and a line longer than a piece is still one line.
TEST(HexLoaderTest, FileReadInPiecesLoadsLikeTheWholeText) {
    const size_t piece = 1 << 20;
    std::string text;
    uint32_t address = 0;
    auto addRecords = [&](size_t until) {
        while (text.size() < until) {
            std::vector<uint8_t> data(16);
            for (size_t i = 0; i < data.size(); ++i) {
                data[i] = static_cast<uint8_t>(address + i * 7);
            }
            if (address % 0x10000 == 0) {
                text += HexLine(4, 0, {0, static_cast<uint8_t>(address >> 16)}) + "\r\n";
            }
            text += HexLine(0, static_cast<uint16_t>(address), data) + "\r\n";
            address += 16;
        }
    };
    addRecords(piece - 200);
    text += std::string(piece - 1 - text.size(), 'x') + "\r\n"; // CR ends the first piece
    text += std::string(piece + piece / 2, 'y') + "\n";
    addRecords(3 * piece + 12345);
    text += ":00000001FF";

    TScratchFolder folder;
    const std::string path = folder.Write("pieces.hex", text);
    TGuardedImage fromFile(1 << 20);
    TGuardedImage fromText(1 << 20);
    FakeServices fileServices;
    THexLoader fileLoader(path, fromFile.Image());
    EXPECT_FALSE(fileLoader.Load());
    auto fileMessages = fileServices.Messages.Entries;
    FakeServices textServices;
    THexLoader textLoader(path, fromText.Image());
    EXPECT_FALSE(textLoader.LoadText(text));

    EXPECT_EQ(fileLoader.ErrorCount(), 2u);
    EXPECT_EQ(textLoader.ErrorCount(), 2u);
    EXPECT_EQ(fileLoader.HighAddress(), address);
    EXPECT_EQ(textLoader.HighAddress(), address);
    EXPECT_EQ(fileMessages, textServices.Messages.Entries);
    ASSERT_EQ(fileMessages.size(), 1u);
    for (size_t cell = 0; cell < address; ++cell) {
        ASSERT_EQ(fromFile[cell], fromText[cell]) << "cell " << cell;
    }
    EXPECT_EQ(fromFile[address - 1], static_cast<uint8_t>(address - 16 + 15 * 7));
}

TEST(HexLoaderTest, CreationClearsTheFirst65536CellsOnly) {
    TGuardedImage image(65536 + 8, /*fill=*/0x77);
    THexLoader loader("unused.hex", image.Image());
    EXPECT_EQ(image[0], 0u);
    EXPECT_EQ(image[65535], 0u);
    EXPECT_EQ(image[65536], 0x77u);

    TGuardedImage small(100, /*fill=*/0x77);
    THexLoader smallLoader("unused.hex", small.Image());
    EXPECT_EQ(small[99], 0u);
    EXPECT_TRUE(small.GuardIntact());
}

} // namespace
} // namespace ostrel
