#include "common/atomic_file.h"
#include "platform/portal/cache/cache_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace ostrel {
namespace {

TEST(CacheFilesTest, AttachmentNamesCannotLeaveTheirFolder) {
    struct Case {
        const char* Name;
        const char* FileName;
    };
    const Case kCases[] = {
        {"Scope.jpg", "0123abcd-Scope.jpg"},
        {"../../etc/passwd", "0123abcd-passwd"},
        {"..\\..\\boot.ini", "0123abcd-boot.ini"},
        {"..", "0123abcd-attachment"},
        {"", "0123abcd-attachment"},
        {".hidden.bin", "0123abcd-hidden.bin"},
        {"name with blanks & $(x).hex", "0123abcd-name_with_blanks_____x_.hex"},
        {"Prüfung.elf", "0123abcd-Pr__fung.elf"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SafeAttachmentFileName("{0123abcd}", c.Name), c.FileName);
    }
    std::string longName = std::string(300, 'a') + ".jpg";
    std::string safe = SafeAttachmentFileName("{AB}", longName);
    EXPECT_LE(safe.size(), 110u);
    EXPECT_TRUE(safe.ends_with(".jpg"));
    EXPECT_EQ(SafeAttachmentFileName("/../", "x.bin"), "unnamed-x.bin");
}

TEST(CacheFilesTest, FilesAndTheFolderAreTheUsersAlone) {
    char folder[] = "/tmp/ostrel-cache-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_CACHE_HOME", folder, 1);
    std::filesystem::path cache = PortalCacheFolder();
    EXPECT_EQ(cache, std::filesystem::path(folder) / "ostrel" / "portal");
    struct stat info {};
    ASSERT_EQ(stat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    WriteFileAtomically(cache / "file", "first", kPrivateFileMode);
    WriteFileAtomically(cache / "file", "second", kPrivateFileMode);
    ASSERT_EQ(stat((cache / "file").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadWholeFile(cache / "file"), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(ReadWholeFile(cache / "missing"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ostrel
