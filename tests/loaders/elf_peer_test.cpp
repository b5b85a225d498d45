// The ELF loader against GNU objcopy on real big-endian MIPS executables made
// by tests/fixtures/loaders/make-fixtures.sh.
#include "common/testing/fake_services.h"
#include "loaders/elf_file.h"
#include "tests/loaders/guarded_image.h"
#include "tests/loaders/peer_tool.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace ostrel::testing;

const std::string kFixtures = std::string(OSTREL_FIXTURES) + "/loaders/";

struct TPeerCase {
    const char* File;
    const char* Section; // as objcopy has to be told
    uint32_t LoadAddress;
};

TEST(ElfPeerTest, ImageEqualsObjcopyTextAtItsLoadAddress) {
    const TPeerCase cases[] = {
        {"program.elf", ".text", 0x1000},
        {"two-text.elf", ".text", 0x1000},
        {"upper-text.elf", ".TEXT", 0x2000},
    };
    TScratchFolder folder;
    for (const TPeerCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string expectedPath = folder.PathOf("expected.bin");
        ASSERT_TRUE(RunPeer(std::string("mips-linux-gnu-objcopy -O binary --only-section=") +
                            c.Section + " " + kFixtures + c.File + " " + expectedPath));
        const std::string expected = TScratchFolder::Read(expectedPath);
        ASSERT_FALSE(expected.empty());

        FakeServices services;
        TGuardedImage image(65536);
        uint32_t size = 0;
        uint32_t errors = 99;
        ASSERT_TRUE(LoadElfFile(kFixtures + c.File, image.Image(), size, errors));
        EXPECT_EQ(errors, 0u);
        EXPECT_EQ(size, c.LoadAddress + expected.size());
        for (size_t address = 0; address < 65536; ++address) {
            uint32_t want = 0;
            if (address >= c.LoadAddress && address < size) {
                want = static_cast<uint8_t>(expected[address - c.LoadAddress]);
            }
            ASSERT_EQ(image[address], want) << "cell " << address;
        }
        EXPECT_TRUE(services.Messages.Entries.empty());
    }
}

TEST(ElfPeerTest, NoBitsTextCopiesZerosBesideTheProgramText) {
    TScratchFolder folder;
    const std::string expectedPath = folder.PathOf("expected.bin");
    ASSERT_TRUE(RunPeer("mips-linux-gnu-objcopy -O binary --only-section=.text " + kFixtures +
                        "nobits-text.elf " + expectedPath));
    // objcopy leaves out SHT_NOBITS, so it gives the program text only.
    const std::string expected = TScratchFolder::Read(expectedPath);
    ASSERT_EQ(expected.size(), 16u);

    FakeServices services;
    TGuardedImage image(65536, /*fill=*/0x77);
    uint32_t size = 0;
    uint32_t errors = 0;
    ASSERT_TRUE(LoadElfFile(kFixtures + "nobits-text.elf", image.Image(), size, errors));
    EXPECT_EQ(size, 0x2030u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(image[0x1000 + i], static_cast<uint8_t>(expected[i]));
    }
    EXPECT_EQ(image[0x1FFF], 0x77u);
    for (size_t address = 0x2000; address < 0x2030; ++address) {
        EXPECT_EQ(image[address], 0u) << "cell " << address;
    }
    EXPECT_EQ(image[0x2030], 0x77u);
}

TEST(ElfPeerTest, FilesWithoutTextOrReadableHeaders) {
    struct TCase {
        const char* File;
        bool Ok;
        std::vector<std::string> Messages;
    };
    const TCase cases[] = {
        {"no-text.elf", true, {}},
        // Read as big-endian, the little-endian header points far outside the file.
        {"little.elf",
         false,
         {"little.elf is not an valid ELF file",
          "Errors Found When Loading Elf File: little.elf\r\r"}},
        {"truncated.elf",
         false,
         {"truncated.elf is not an valid ELF file",
          "Errors Found When Loading Elf File: truncated.elf\r\r"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        FakeServices services;
        TGuardedImage image(65536, /*fill=*/0x77);
        uint32_t size = 99;
        uint32_t errors = 99;
        EXPECT_EQ(LoadElfFile(kFixtures + c.File, image.Image(), size, errors), c.Ok);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(errors, 0u);
        EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error), c.Messages);
        EXPECT_EQ(image[0x1000], 0x77u);
    }
}

} // namespace
} // namespace ostrel
