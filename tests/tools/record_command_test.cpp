// ostrel-tool record: a class info holding a record of every kind survives
// the round trip through the tool, with and without type attributes.
#include "records/epm_results.h"
#include "records/record_xml.h"
#include "tests/records/full_class_info.h"
#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

using testing::RunOstrelTool;
using testing::TProcessResult;
using testing::TScratchFolder;

class RecordCommandTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        return folder_.Write(name, text);
    }
    TScratchFolder folder_{"ostrel-record"};
};

TEST_F(RecordCommandTest, ClassInfoOfEveryKindRoundTripsWithAndWithoutTypes) {
    auto info = ostrel::testing::FullClassInfo();
    TSerializable* object = nullptr;
    info->GetObject(&object);
    for (bool types : {false, true}) {
        SCOPED_TRACE(types ? "--types" : "plain");
        std::string xml = RecordToXml(*object, "EPM_ClassInfo", {.WriteTypeAttributes = types});
        std::vector<std::string> command{"record", "EPM_ClassInfo"};
        if (types) {
            command.push_back("--types");
        }
        auto with = [&](const std::string& file) {
            std::vector<std::string> arguments = command;
            arguments.push_back(file);
            return arguments;
        };
        TProcessResult first = RunOstrelTool(with(Write("first.xml", xml)));
        ASSERT_EQ(first.ExitCode, 0) << first.Err;
        EXPECT_EQ(first.Out, xml);
        TProcessResult second = RunOstrelTool(with(Write("second.xml", first.Out)));
        ASSERT_EQ(second.ExitCode, 0) << second.Err;
        EXPECT_EQ(second.Out, first.Out);
    }
}

TEST_F(RecordCommandTest, ErrorsHaveTheirExitCodes) {
    std::string good = Write("good.xml", "<EPM_Board><UniqueID>B1</UniqueID></EPM_Board>");
    EXPECT_EQ(RunOstrelTool({"record", "NoSuchClass", good}).ExitCode, 2);
    EXPECT_EQ(RunOstrelTool({"record", "EPM_Board", folder_.PathOf("missing.xml")}).ExitCode, 2);
    EXPECT_EQ(RunOstrelTool({"record", "EPM_Board"}).ExitCode, 2);
    EXPECT_EQ(
        RunOstrelTool({"record", "EPM_Board", Write("bad.xml", "<EPM_Board><UniqueID>")}).ExitCode,
        1);
    TProcessResult renamed = RunOstrelTool({"record", "EPM_Board", good});
    ASSERT_EQ(renamed.ExitCode, 0) << renamed.Err;
    EXPECT_NE(renamed.Out.find("<EPM_Board>\r\n"), std::string::npos);
    EXPECT_NE(renamed.Out.find("    <UniqueID>B1</UniqueID>\r\n"), std::string::npos);
}

} // namespace
} // namespace ostrel
