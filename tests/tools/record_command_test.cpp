// ostrel-tool record: a class info holding a record of every kind survives
// the round trip through the tool, with and without type attributes.
#include "records/epm_results.h"
#include "records/record_xml.h"
#include "tests/records/full_class_info.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

struct TRun {
    int Status;
    std::string Out;
};

TRun RunTool(const std::string& arguments) {
    std::string command =
        std::string(OSTREL_BINARY_DIR) + "/bin/ostrel-tool " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class RecordCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ostrel-record-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(RecordCommandTest, ClassInfoOfEveryKindRoundTripsWithAndWithoutTypes) {
    auto info = ostrel::testing::FullClassInfo();
    TSerializable* object = nullptr;
    info->GetObject(&object);
    for (bool types : {false, true}) {
        SCOPED_TRACE(types ? "--types" : "plain");
        std::string xml = RecordToXml(*object, "EPM_ClassInfo", {.WriteTypeAttributes = types});
        std::string flag = types ? " --types " : " ";
        TRun first = RunTool("record EPM_ClassInfo" + flag + Write("first.xml", xml));
        ASSERT_EQ(first.Status, 0);
        EXPECT_EQ(first.Out, xml);
        TRun second = RunTool("record EPM_ClassInfo" + flag + Write("second.xml", first.Out));
        ASSERT_EQ(second.Status, 0);
        EXPECT_EQ(second.Out, first.Out);
    }
}

TEST_F(RecordCommandTest, ErrorsHaveTheirExitCodes) {
    std::string good = Write("good.xml", "<EPM_Board><UniqueID>B1</UniqueID></EPM_Board>");
    EXPECT_EQ(RunTool("record NoSuchClass " + good).Status, 2);
    EXPECT_EQ(RunTool("record EPM_Board " + (dir_ / "missing.xml").string()).Status, 2);
    EXPECT_EQ(RunTool("record EPM_Board").Status, 2);
    EXPECT_EQ(RunTool("record EPM_Board " + Write("bad.xml", "<EPM_Board><UniqueID>")).Status, 1);
    TRun renamed = RunTool("record EPM_Board " + good);
    ASSERT_EQ(renamed.Status, 0);
    EXPECT_NE(renamed.Out.find("<EPM_Board>\r\n"), std::string::npos);
    EXPECT_NE(renamed.Out.find("    <UniqueID>B1</UniqueID>\r\n"), std::string::npos);
}

} // namespace
} // namespace ostrel
