// Raw binary files copied byte for byte from address 0.
#include "common/testing/fake_services.h"
#include "loaders/bin_loader.h"
#include "tests/loaders/guarded_image.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using namespace ostrel::testing;

std::string Pattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

TEST(BinLoaderTest, CopiesEveryByteAlsoPast65536) {
    FakeServices services;
    TScratchFolder folder;
    const std::string bytes = Pattern(70001);
    TGuardedImage image(bytes.size());
    uint32_t size = 0;
    uint32_t errors = 99;
    ASSERT_TRUE(LoadBinFile(folder.Write("data.bin", bytes), image.Image(), size, errors));
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(errors, 0u);
    for (size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(image[i], static_cast<uint8_t>(bytes[i])) << "cell " << i;
    }
    EXPECT_TRUE(image.GuardIntact());
    EXPECT_TRUE(services.Messages.Entries.empty());
}

TEST(BinLoaderTest, EmptyAndMissingFiles) {
    FakeServices services;
    TScratchFolder folder;
    TGuardedImage image(65536);
    uint32_t size = 99;
    uint32_t errors = 99;
    EXPECT_TRUE(LoadBinFile(folder.Write("empty.bin", ""), image.Image(), size, errors));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(errors, 0u);

    size = 99;
    errors = 99;
    EXPECT_FALSE(LoadBinFile(folder.PathOf("absent.bin"), image.Image(), size, errors));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(errors, 0u);
    EXPECT_TRUE(services.Messages.Entries.empty());
}

TEST(BinLoaderTest, StopsWithOneErrorWhenTheFileOutgrowsTheImageOrCannotBeRead) {
    FakeServices services;
    TScratchFolder folder;
    const std::string bytes = Pattern(1000);
    TGuardedImage image(600);
    uint32_t size = 0;
    uint32_t errors = 0;
    EXPECT_FALSE(LoadBinFile(folder.Write("big.bin", bytes), image.Image(), size, errors));
    EXPECT_EQ(size, 600u);
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(image[599], static_cast<uint8_t>(bytes[599]));
    EXPECT_TRUE(image.GuardIntact());

    // A folder opens but delivers no bytes.
    const std::string folderPath = folder.PathOf("folder.bin");
    std::filesystem::create_directory(folderPath);
    TGuardedImage other(65536);
    EXPECT_FALSE(LoadBinFile(folderPath, other.Image(), size, errors));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(errors, 1u);

    EXPECT_EQ(services.Messages.TextsOf(FakeOperatorMessages::Kind::Error),
              (std::vector<std::string>{
                  "Errors Found When Loading Bin File: big.bin\r\r    Number of Errors: 1",
                  "Errors Found When Loading Bin File: folder.bin\r\r    Number of Errors: 1"}));
}

} // namespace
} // namespace ostrel
