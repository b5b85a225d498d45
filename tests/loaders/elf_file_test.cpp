// Reading ELF section headers and copying ".text" sections into an image.
#include "common/testing/fake_services.h"
#include "loaders/elf_file.h"
#include "tests/loaders/elf_builder.h"
#include "tests/loaders/guarded_image.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using namespace ostrel::testing;

const std::string kSummary = "Errors Found When Loading Elf File: case.elf\r\r";
const std::string kInvalid = "case.elf is not an valid ELF file";

std::vector<uint8_t> Patched(std::vector<uint8_t> elf, size_t at, uint32_t value, int width) {
    PutBigEndian(elf, at, value, width);
    return elf;
}

struct TElfCase {
    const char* Name;
    std::vector<uint8_t> File;
    size_t ImageCells;
    bool Ok;
    uint32_t Size;
    uint32_t Errors;
    std::vector<std::string> Messages;
    std::vector<std::pair<size_t, uint32_t>> Cells; // image filled with 0x77 before
};

TEST(ElfFileTest, CopiesLoadableTextSectionsOnly) {
    const uint32_t kData = 0x3; // SHF_WRITE | SHF_ALLOC
    const std::vector<uint8_t> program =
        BuildElf({{".text", kProgBits, kAllocExec, 0x100, {1, 2, 3, 4}},
                  {".data", kProgBits, kData, 0x200, {9, 9}},
                  {".bss", kNoBits, kData, 0x300, {}, 16}});
    const TElfCase cases[] = {
        {"text at its address, data and bss left out",
         program,
         65536,
         true,
         0x104,
         0,
         {},
         {{0x0FF, 0x77}, {0x100, 1}, {0x103, 4}, {0x200, 0x77}, {0x300, 0x77}}},
        {"name compared ignoring case",
         BuildElf({{".TeXt", kProgBits, kAllocExec, 0x10, {5}}}),
         65536,
         true,
         0x11,
         0,
         {},
         {{0x10, 5}}},
        {"text without SHF_ALLOC, of another type or empty is not loadable",
         BuildElf({{".text", kProgBits, 0x4, 0x10, {5}},
                   {".text", 2, kAllocExec, 0x20, {6}},
                   {".text", kProgBits, kAllocExec, 0x30, {}}}),
         65536,
         true,
         0,
         0,
         {},
         {{0x10, 0x77}, {0x20, 0x77}}},
        {"SHT_NOBITS text copies zeros",
         BuildElf({{".text", kNoBits, kAllocExec, 0x10, {}, 8}}),
         65536,
         true,
         0x18,
         0,
         {},
         {{0x0F, 0x77}, {0x10, 0}, {0x17, 0}, {0x18, 0x77}}},
        // Listed high first and overlapping: copying in address order lets the
        // higher section have the last word.
        {"two text sections copied lowest address first",
         BuildElf({{".text", kProgBits, kAllocExec, 0x104, {0xBB, 0xBB}},
                   {".text", kProgBits, kAllocExec, 0x100, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}}}),
         65536,
         true,
         0x106,
         0,
         {},
         {{0x100, 0xAA}, {0x103, 0xAA}, {0x104, 0xBB}, {0x105, 0xBB}}},
        {"no text section loads nothing",
         BuildElf({{".data", kProgBits, kData, 0x10, {1}}}),
         65536,
         true,
         0,
         0,
         {},
         {{0x10, 0x77}}},
        {"no section headers loads nothing",
         Patched(program, kElfCountField, 0, 2),
         65536,
         true,
         0,
         0,
         {},
         {{0x100, 0x77}}},
        {"no string table: no names, nothing loads",
         BuildElf({{".text", kProgBits, kAllocExec, 0x10, {1}}}, /*withNameTable=*/false),
         65536,
         true,
         0,
         0,
         {},
         {{0x10, 0x77}}},
        // Linkers write the symbol names' table before the section names' one.
        {"section names come from the table e_shstrndx names",
         BuildElf({{".strtab", kStringTable, 0, 0, std::vector<uint8_t>(64, 'x')},
                   {".text", kProgBits, kAllocExec, 0x10, {1}}}),
         65536,
         true,
         0x11,
         0,
         {},
         {{0x10, 1}}},
        {"e_shstrndx naming no string table falls back to the first one",
         Patched(program, kElfNameIndexField, 1, 2),
         65536,
         true,
         0x104,
         0,
         {},
         {{0x100, 1}}},
        {"a name offset outside the name table gives no name",
         Patched(program, SectionHeaderAt(program, 1), 0xFFFF, 4),
         65536,
         true,
         0,
         0,
         {},
         {{0x100, 0x77}}},
        {"no ELF magic",
         {'h', 'e', 'l', 'l', 'o'},
         65536,
         false,
         0,
         0,
         {"case.elf is not an ELF file", kSummary},
         {}},
        {"shorter than the ELF header",
         {0x7F, 'E', 'L', 'F', 1, 2, 1},
         65536,
         false,
         0,
         0,
         {kInvalid, kSummary},
         {}},
        {"section header table outside the file",
         Patched(program, kElfTableOffsetField, static_cast<uint32_t>(program.size()) - 39, 4),
         65536,
         false,
         0,
         0,
         {kInvalid, kSummary},
         {{0x100, 0x77}}},
        {"section contents outside the file",
         Patched(program, SectionHeaderAt(program, 1) + 16, 0xFFFFFFF0, 4),
         65536,
         false,
         0,
         0,
         {kInvalid, kSummary},
         {{0x100, 0x77}}},
        {"section header size below 40 bytes",
         Patched(program, kElfEntrySizeField, 0, 2),
         65536,
         false,
         0,
         0,
         {kInvalid, kSummary},
         {{0x100, 0x77}}},
        {"text past the image's end refused and counted, the other one loaded",
         BuildElf({{".text", kProgBits, kAllocExec, 0xFFFE, {1, 2, 3, 4}},
                   {".text", kProgBits, kAllocExec, 0x10, {5}}}),
         65536,
         false,
         0x11,
         1,
         {"case.elf: section .text at address 0x0000FFFE with 4 bytes lies beyond the memory "
          "image of 65536 cells",
          kSummary},
         {{0x10, 5}, {0xFFFE, 0x77}, {0xFFFF, 0x77}}},
        {"huge SHT_NOBITS text refused without being allocated",
         BuildElf({{".text", kNoBits, kAllocExec, 0x10, {}, 0x7FFFFFF0}}),
         65536,
         false,
         0,
         1,
         {"case.elf: section .text at address 0x00000010 with 2147483632 bytes lies beyond the "
          "memory image of 65536 cells",
          kSummary},
         {{0x10, 0x77}}},
    };
    TScratchFolder folder;
    for (const TElfCase& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeServices services;
        TGuardedImage image(c.ImageCells, /*fill=*/0x77);
        std::string path =
            folder.Write("case.elf", std::string_view(reinterpret_cast<const char*>(c.File.data()),
                                                      c.File.size()));
        uint32_t size = 99;
        uint32_t errors = 99;
        EXPECT_EQ(LoadElfFile(path, image.Image(), size, errors), c.Ok);
        EXPECT_EQ(size, c.Size);
        EXPECT_EQ(errors, c.Errors);
        EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error), c.Messages);
        for (auto [address, value] : c.Cells) {
            EXPECT_EQ(image[address], value) << "cell " << address;
        }
        EXPECT_TRUE(image.GuardIntact());
    }
}

TEST(ElfFileTest, MissingFileShowsOnlyTheSummary) {
    FakeServices services;
    TScratchFolder folder;
    TGuardedImage image(65536);
    uint32_t size = 99;
    uint32_t errors = 99;
    EXPECT_FALSE(LoadElfFile(folder.PathOf("absent.elf"), image.Image(), size, errors));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error),
              std::vector<std::string>{"Errors Found When Loading Elf File: absent.elf\r\r"});
}

TEST(ElfFileTest, SectionsAreSortedByAddressAndKeepTheirHeaderFields) {
    FakeServices services;
    const std::vector<uint8_t> elf = BuildElf(
        {{".b", kProgBits, kAllocExec, 0x300, {1}}, {".a", kProgBits, kAllocExec, 0x200, {2, 3}}});
    TElfFile file("built.elf");
    ASSERT_TRUE(file.LoadBytes(elf));
    std::vector<std::pair<std::string, uint32_t>> order;
    for (const auto& section : file.Sections()) {
        order.emplace_back(std::string(section->Name()), section->ShAddr);
    }
    // The null section and the name table have address 0 and keep header order.
    EXPECT_EQ(order, (std::vector<std::pair<std::string, uint32_t>>{
                         {"", 0}, {".shstrtab", 0}, {".a", 0x200}, {".b", 0x300}}));
    const TSection& a = *file.Sections()[2];
    EXPECT_EQ(a.ShType, kProgBits);
    EXPECT_EQ(a.ShFlags, kAllocExec);
    EXPECT_EQ(a.ShSize, 2u);
    EXPECT_EQ(a.HeaderIndex, 2u);
    EXPECT_EQ(std::vector<uint8_t>(a.Contents.begin(), a.Contents.end()),
              (std::vector<uint8_t>{2, 3}));
    ASSERT_NE(file.NameTable(), nullptr);
    EXPECT_EQ(file.NameTable()->Name(), ".shstrtab");
}

} // namespace
} // namespace ostrel
