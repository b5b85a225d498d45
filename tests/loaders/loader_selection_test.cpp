// Choosing the loader by extension and ELF magic.
#include "common/testing/fake_services.h"
#include "loaders/file_open_error.h"
#include "loaders/loader_selection.h"
#include "tests/loaders/elf_builder.h"
#include "tests/loaders/guarded_image.h"
#include "tests/loaders/hex_line.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace ostrel::testing;

std::string ElfText() {
    std::vector<uint8_t> elf = BuildElf({{".text", kProgBits, kAllocExec, 0x40, {0xE1, 0xE2}}});
    return std::string(elf.begin(), elf.end());
}

struct TSelectionCase {
    const char* Name;
    std::string FileName;
    std::string Contents;
    TLoaderKind Loader;
    bool Ok;
    uint32_t Size;
};

TEST(LoaderSelectionTest, ChoosesByHexExtensionThenElfMagicThenBinary) {
    const std::string hex = HexLine(0, 0x10, {0x48}) + "\n:00000001FF\n";
    const std::string elf = ElfText();
    const TSelectionCase cases[] = {
        {".Hex", "file.Hex", hex, TLoaderKind::Hex, true, 0x11},
        {".hex", "file.hex", hex, TLoaderKind::Hex, true, 0x11},
        {".HEX", "file.HEX", hex, TLoaderKind::Hex, true, 0x11},
        {".hEx", "file.hEx", hex, TLoaderKind::Hex, true, 0x11},
        {"ELF named .Hex goes to the HEX loader and fails", "program.HEX", elf, TLoaderKind::Hex,
         false, 0},
        {"ELF magic with another extension", "program.bin", elf, TLoaderKind::Elf, true, 0x42},
        {"ELF magic without extension", "program", elf, TLoaderKind::Elf, true, 0x42},
        {".hexa is another extension", "file.hexa", hex, TLoaderKind::Bin, true,
         static_cast<uint32_t>(hex.size())},
        {"HEX text with another extension is binary", "file.txt", hex, TLoaderKind::Bin, true,
         static_cast<uint32_t>(hex.size())},
        {"empty file with another extension", "empty.dat", "", TLoaderKind::Bin, true, 0},
        {"three bytes of the magic are binary", "short.dat",
         "\x7F"
         "EL",
         TLoaderKind::Bin, true, 3},
    };
    TScratchFolder folder;
    for (const TSelectionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeServices services;
        TGuardedImage image(65536);
        TLoaderKind chosen = TLoaderKind::Bin;
        uint32_t size = 99;
        uint32_t errors = 99;
        EXPECT_EQ(LoadProgrammingFile(folder.Write(c.FileName, c.Contents), image.Image(), size,
                                      errors, &chosen),
                  c.Ok);
        EXPECT_EQ(chosen, c.Loader);
        EXPECT_EQ(size, c.Size);
        EXPECT_EQ(c.Ok, services.Messages.Entries.empty());
    }
}

TEST(LoaderSelectionTest, ExtensionIsTakenFromTheFileNameNotTheFolder) {
    FakeServices services;
    TScratchFolder folder;
    std::filesystem::create_directory(folder.PathOf("images.hex"));
    const std::string path = folder.Write("images.hex/plain", "ABC");
    TGuardedImage image(65536);
    TLoaderKind chosen = TLoaderKind::Hex;
    uint32_t size = 0;
    uint32_t errors = 0;
    EXPECT_TRUE(LoadProgrammingFile(path, image.Image(), size, errors, &chosen));
    EXPECT_EQ(chosen, TLoaderKind::Bin);
    EXPECT_EQ(size, 3u);
}

TEST(LoaderSelectionTest, MissingFiles) {
    FakeServices services;
    TScratchFolder folder;
    TGuardedImage image(65536);
    uint32_t size = 0;
    uint32_t errors = 0;

    // A missing .Hex file gets the HEX loader's two boxes.
    EXPECT_FALSE(LoadProgrammingFile(folder.PathOf("absent.Hex"), image.Image(), size, errors));
    EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error).size(), 2u);

    // Any other missing file ends in the file-open error of the ELF test.
    const std::string absent = folder.PathOf("absent.elf");
    try {
        LoadProgrammingFile(absent, image.Image(), size, errors);
        FAIL() << "no EFileOpenError";
    } catch (const EFileOpenError& error) {
        EXPECT_EQ(error.Path(), absent);
        EXPECT_EQ(error.ErrorNumber(), ENOENT);
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + absent + "\". No such file or directory");
    }
    EXPECT_THROW(IsElfFile(absent), EFileOpenError);
}

} // namespace
} // namespace ostrel
