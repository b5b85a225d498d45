// Replacing a file atomically: the content arrives whole, with the given
// permissions, a failure leaves the old file and no temporary file, and
// writers in two threads never mix their contents.
#include "common/atomic_file.h"
#include "tests/common/file_size_limit.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::TScratchFolder;

class AtomicFileTest : public ::testing::Test {
protected:
    fs::path File() const { return folder_.PathOf("state.json"); }
    std::string Content() const { return TScratchFolder::Read(File().string()); }
    // The names in the folder, so that a left-behind temporary file shows.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(File().parent_path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    static mode_t Permissions(const fs::path& file) {
        struct stat status {};
        EXPECT_EQ(::stat(file.c_str(), &status), 0);
        return status.st_mode & 0777;
    }

    TScratchFolder folder_;
};

TEST_F(AtomicFileTest, ReplacesTheContentWholeAndLeavesNoTemporaryFile) {
    WriteFileAtomically(File(), "first and longer");
    WriteFileAtomically(File(), "second");
    EXPECT_EQ(Content(), "second");
    const std::string_view pieces[] = {"one ", "", "two"};
    WriteFileAtomically(File(), pieces);
    EXPECT_EQ(Content(), "one two");
    EXPECT_EQ(Names(), std::vector<std::string>{"state.json"});
}

TEST_F(AtomicFileTest, ThePermissionsAreThoseAskedForUnderTheUmask) {
    const mode_t mask = ::umask(022);
    WriteFileAtomically(File(), "shared");
    EXPECT_EQ(Permissions(File()), 0644);
    WriteFileAtomically(File(), "private", kPrivateFileMode);
    EXPECT_EQ(Permissions(File()), 0600) << "the replacement's own permissions, not the old file's";
    ::umask(mask);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    WriteFileAtomically(File(), "old");
    {
        testing::TFileSizeLimit full(/*bytes=*/8);
        EXPECT_THROW(WriteFileAtomically(File(), std::string(64, 'x')), std::system_error);
    }
    EXPECT_EQ(Content(), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"state.json"});

    EXPECT_THROW(WriteFileAtomically(File().parent_path() / "missing" / "state.json", "x"),
                 std::system_error);
    EXPECT_FALSE(fs::exists(File().parent_path() / "missing"));
}

TEST_F(AtomicFileTest, AnUncommittedReplacementIsRemoved) {
    WriteFileAtomically(File(), "old");
    fs::path temporary;
    {
        TFileReplacement replacement(File(), kSharedFileMode);
        replacement.Write("new");
        temporary = replacement.TemporaryFile();
        EXPECT_EQ(temporary.parent_path(), File().parent_path());
        EXPECT_TRUE(fs::exists(temporary));
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(Content(), "old");
}

TEST_F(AtomicFileTest, WritersInTwoThreadsNeverMixTheirContents) {
    const std::string contents[] = {std::string(256 * 1024, 'a'), std::string(128 * 1024, 'b')};
    WriteFileAtomically(File(), contents[0]);
    std::vector<std::thread> writers;
    for (const std::string& content : contents) {
        writers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                WriteFileAtomically(File(), content);
            }
        });
    }
    std::vector<std::string> seen;
    for (int read = 0; read < 50; ++read) {
        seen.push_back(Content());
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    seen.push_back(Content());
    for (const std::string& content : seen) {
        EXPECT_TRUE(content == contents[0] || content == contents[1])
            << content.size() << " bytes starting " << content.substr(0, 1);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"state.json"});
}

} // namespace
} // namespace ostrel
