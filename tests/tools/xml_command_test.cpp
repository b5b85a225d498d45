// ostrel-tool xml: round trips of fixture documents through the tool, and
// its answers to broken documents and unreadable files.
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Fixture(const std::string& name) {
    return std::string(OSTREL_FIXTURES) + "/xml/" + name;
}

TRun RunTool(const std::string& arguments) {
    // One file per process: CTest runs the cases of this binary side by side.
    const std::string errFile = std::string(OSTREL_BINARY_DIR) + "/xml_command_test." +
                                std::to_string(getpid()) + ".stderr";
    const std::string command =
        std::string(OSTREL_BINARY_DIR) + "/bin/ostrel-tool xml " + arguments + " 2>" + errFile;
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char block[4096];
    size_t count;
    while ((count = fread(block, 1, sizeof block, pipe)) > 0) {
        run.Out.append(block, count);
    }
    int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Err = ReadFile(errFile);
    std::remove(errFile.c_str());
    return run;
}

TEST(XmlCommandTest, RoundTripsFixtureDocuments) {
    struct Case {
        const char* Name;
        std::string Arguments;
        std::string Expected;
    };
    const Case kCases[] = {
        {"record example", Fixture("test_stage.xml"), "test_stage.xml"},
        {"record example from standard input", "- < " + Fixture("test_stage.xml"),
         "test_stage.xml"},
        {"type attributes dropped", Fixture("test_stage_types.xml"), "test_stage.xml"},
        {"type attributes kept", "--types " + Fixture("test_stage_types.xml"),
         "test_stage_types.xml"},
        {"declaration, comments, CDATA and attributes", Fixture("bench_document.xml"),
         "bench_document.expected.xml"},
        {"output reads back unchanged", Fixture("bench_document.expected.xml"),
         "bench_document.expected.xml"},
        {"attributes omitted", "--omit-attributes " + Fixture("bench_document.xml"),
         "bench_document.omit.xml"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.Name);
        TRun run = RunTool(c.Arguments);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, ReadFile(Fixture(c.Expected)));
        EXPECT_EQ(run.Err, "");
    }
}

TEST(XmlCommandTest, BrokenDocumentsReportTheParseError) {
    const std::string eof(1, '\x1A');
    struct Case {
        const char* File;
        std::string Message;
    };
    const Case kCases[] = {
        {"broken_end_tag.xml",
         "XML Parse error ( Expected : GUID ) in line : 2:\r\n<<    <GUID>x</Guid>>>\n"},
        {"broken_attribute.xml", "XML Parse error ( expected \"=\" ) in line : 2:\r\n<<<Board "
                                 "kind><Serial>0042</Serial>>>\n"},
        {"broken_unclosed.xml",
         "XML Parse error ( Expected : </ ) in line : 3:\r\n<<" + eof + ">>\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.File);
        TRun run = RunTool(Fixture(c.File));
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Message);
    }
}

TEST(XmlCommandTest, UsageAndUnreadableFiles) {
    TRun missing = RunTool(Fixture("no_such_file.xml"));
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("cannot read " + Fixture("no_such_file.xml") +
                               ": No such file or directory"),
              std::string::npos)
        << missing.Err;
    TRun directory = RunTool(std::string(OSTREL_FIXTURES) + "/xml");
    EXPECT_EQ(directory.Status, 2);
    EXPECT_NE(directory.Err.find("Is a directory"), std::string::npos) << directory.Err;

    TRun help = RunTool("--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Out.rfind("usage: ostrel-tool xml", 0), 0u);
    for (const char* arguments : {"", "--unknown file.xml", "a.xml b.xml"}) {
        SCOPED_TRACE(arguments);
        TRun bad = RunTool(arguments);
        EXPECT_EQ(bad.Status, 2);
        EXPECT_EQ(bad.Err.rfind("usage: ostrel-tool xml", 0), 0u);
    }
}

} // namespace
