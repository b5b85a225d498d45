// The HEX loader against srecord: files srec_cat makes from a binary load
// back into exactly that binary, extended linear address records included.
#include "common/testing/fake_services.h"
#include "loaders/hex_loader.h"
#include "tests/loaders/guarded_image.h"
#include "tests/loaders/peer_tool.h"
#include "tests/support/scratch_folder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::testing;

const std::string kFixtures = std::string(OSTREL_FIXTURES) + "/loaders/";

// Loads the HEX file and checks the image is the binary placed at offset,
// zero elsewhere.
void ExpectLoadsAs(const std::string& hexPath, const std::string& binary, uint32_t offset) {
    const std::string hex = TScratchFolder::Read(hexPath);
    ASSERT_NE(hex.find(":02000004"), std::string::npos) << "no extended linear address record";

    FakeServices services;
    TGuardedImage image(offset + binary.size() + 4096);
    uint32_t size = 0;
    uint32_t errors = 99;
    ASSERT_TRUE(LoadHexFile(hexPath, image.Image(), size, errors));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(size, offset + binary.size());
    for (size_t address = 0; address < offset + binary.size() + 4096; ++address) {
        uint32_t want = address >= offset && address < size
                            ? static_cast<uint8_t>(binary[address - offset])
                            : 0;
        ASSERT_EQ(image[address], want) << "cell " << address;
    }
    EXPECT_TRUE(image.GuardIntact());
    EXPECT_TRUE(services.Messages.Entries.empty());
}

TEST(HexPeerTest, SrecCatHexOfARandomBinaryLoadsBackAsTheBinary) {
    TScratchFolder folder;
    std::mt19937 random(20240601);
    std::string binary(200000, '\0');
    for (char& byte : binary) {
        byte = static_cast<char>(random() & 0xFF);
    }
    const std::string binPath = folder.Write("random.bin", binary);
    const std::string hexPath = folder.PathOf("random.hex");
    // Placed at 0xFFF0 the data crosses four 64 KiB boundaries.
    ASSERT_TRUE(
        RunPeer("srec_cat " + binPath + " -binary -offset 0xFFF0 -o " + hexPath + " -intel"));
    ExpectLoadsAs(hexPath, binary, 0xFFF0);
}

TEST(HexPeerTest, CommittedSrecCatFixtureLoadsAsTheProgramText) {
    ExpectLoadsAs(kFixtures + "program.hex", TScratchFolder::Read(kFixtures + "program-text.bin"),
                  0x1FFF0);
}

} // namespace
} // namespace ostrel
