#include "platform/portal/cache/background_writer.h"
#include "platform/portal/cache/cache_files.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdlib.h>

namespace ostrel {
namespace {

class BackgroundWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/ostrel-writer-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(BackgroundWriterTest, PiecesMakeOneFileAndTheNewestContentWins) {
    TBackgroundWriter writer;
    for (int i = 0; i < 100; ++i) {
        writer.Post(folder_ / "copy", {"head " + std::to_string(i) + "\n", "body"});
        writer.Post(folder_ / "checked", {std::to_string(i)});
    }
    writer.Flush();
    EXPECT_EQ(ReadWholeFile(folder_ / "copy"), "head 99\nbody");
    EXPECT_EQ(ReadWholeFile(folder_ / "checked"), "99");
    EXPECT_EQ(writer.TakeFailures(), "");
}

TEST_F(BackgroundWriterTest, FailuresAreToldOnceAndLaterWritesStillHappen) {
    TBackgroundWriter writer;
    writer.Post(folder_ / "missing" / "copy", {"lost"});
    writer.Flush();
    std::string failures = writer.TakeFailures();
    EXPECT_NE(failures.find((folder_ / "missing").string()), std::string::npos) << failures;
    EXPECT_EQ(writer.TakeFailures(), "");

    writer.Post(folder_ / "copy", {"kept"});
    writer.Flush();
    EXPECT_EQ(ReadWholeFile(folder_ / "copy"), "kept");
}

TEST_F(BackgroundWriterTest, PendingWritesFinishBeforeTheWriterIsGone) {
    {
        TBackgroundWriter writer;
        writer.Post(folder_ / "copy", {"last words"});
    }
    EXPECT_EQ(ReadWholeFile(folder_ / "copy"), "last words");
}

} // namespace
} // namespace ostrel
