// Finding a sibling library of the install: the copy already loaded, the
// install's library folder, a path, and a library that is nowhere.
#include "common/installed_library.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Built into the build's library folder beside libostrelcommon.so, and not
// linked by this test.
constexpr const char* kSibling = "libibfs32.so";

TEST(InstalledLibraryTest, ALoadedLibraryIsFoundWithoutLoadingAnything) {
    EXPECT_NE(LoadedLibrary("libostrelcommon.so"), nullptr);
    EXPECT_EQ(LoadedLibrary("libnowhere.so"), nullptr);
}

TEST(InstalledLibraryTest, ASiblingIsLoadedByNameFromTheInstallsLibraryFolder) {
    ASSERT_EQ(LoadedLibrary(kSibling), nullptr) << "the test needs it not yet loaded";
    void* handle = OpenInstalledLibrary(kSibling);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(LoadedLibrary(kSibling), handle);
    EXPECT_EQ(OpenInstalledLibrary(kSibling), handle) << "the loaded copy comes first";
}

TEST(InstalledLibraryTest, PathsAndFoldersThatHoldNothing) {
    struct TCase {
        const char* Name;
        std::string FileName;
        std::vector<std::filesystem::path> FirstFolders;
        bool Found;
    };
    const TCase cases[] = {
        {"a path is opened as it is",
         std::string(OSTREL_BINARY_DIR) + "/lib/" + kSibling,
         {},
         true},
        {"a path where nothing is", std::string(OSTREL_BINARY_DIR) + "/libnowhere.so", {}, false},
        {"a name that is nowhere", "libnowhere.so", {OSTREL_FIXTURES}, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(OpenInstalledLibrary(test.FileName, test.FirstFolders) != nullptr, test.Found);
    }
}

TEST(InstalledLibraryTest, ProgramFolderIsTheFolderOfTheRunningProgram) {
    EXPECT_EQ(ProgramFolder(), std::filesystem::path(OSTREL_BINARY_DIR) / "bin");
}

} // namespace
} // namespace ostrel
