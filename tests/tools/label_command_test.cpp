// ostrel-tool label print on the private CUPS scheduler, run as a user
// would: the printers it lists, what they printed, and its exit codes.
#include "tests/identification/private_cups.h"
#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ostrel::testing;

TEST(LabelCommandTest, WithYesPrintsOnEveryLabelPrinterAndListsThem) {
    TPrivateCups cups;
    cups.UseQueues({"Archive_PDF", "Brother_9500PC", "Brother_9500PC_Line2"});
    TScratchFolder folder;

    TProcessResult run =
        RunOstrelTool({"label", "print", "hello", "--symbology", "code39", "--yes"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Brother_9500PC\nBrother_9500PC_Line2\n");
    ASSERT_TRUE(cups.WaitForJobs());
    ASSERT_EQ(cups.NewJobs().size(), 2u);
    for (const std::string queue : {"Brother_9500PC", "Brother_9500PC_Line2"}) {
        SCOPED_TRACE(queue);
        EXPECT_EQ(ZbarimgReading(RasterisePrintedPdf(cups.OutputOf(queue), folder, queue)),
                  "+H+E+L+L+O\n");
    }
    EXPECT_FALSE(std::filesystem::exists(cups.OutputOf("Archive_PDF")));

    run = RunOstrelTool({"label", "print", "U12345678", "--yes"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    ASSERT_TRUE(cups.WaitForJobs());
    EXPECT_EQ(ZbarimgReading(RasterisePrintedPdf(cups.OutputOf("Brother_9500PC"), folder, "128")),
              "U12345678\n");
}

// Without --yes the tool asks on the terminal; with no terminal to answer,
// every printer is skipped.
TEST(LabelCommandTest, WithoutYesAndNoTerminalNothingIsPrinted) {
    TPrivateCups cups;
    TProcessResult run = RunOstrelTool({"label", "print", "U12345678"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("Print the label on Brother_9500PC? [y/N] "), std::string::npos);
    ASSERT_TRUE(cups.WaitForJobs());
    EXPECT_TRUE(cups.NewJobs().empty());
}

TEST(LabelCommandTest, ALabelThatDoesNotReadBackFailsAndPrintsNothing) {
    TPrivateCups cups;
    TProcessResult run =
        RunOstrelTool({"label", "print", "caf\xC3\xA9", "--symbology", "code39", "--yes"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("Error: The barcode label was not printed: its Code 39 barcode of "
                           "\"caf\xC3\xA9\" on the page of printer \"Brother_9500PC\" cannot "
                           "carry that text.\n"),
              std::string::npos)
        << run.Err;
    ASSERT_TRUE(cups.WaitForJobs());
    EXPECT_TRUE(cups.NewJobs().empty());
}

TEST(LabelCommandTest, UsageAndHelp) {
    TProcessResult help = RunOstrelTool({"label", "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Out.rfind("usage: ostrel-tool label print TEXT", 0), 0u);
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"label"},
                                               {"label", "print"},
                                               {"label", "show", "A"},
                                               {"label", "print", "A", "--symbology"},
                                               {"label", "print", "A", "--symbology", "code93"},
                                               {"label", "print", "A", "--no"}}) {
        SCOPED_TRACE(args.size());
        TProcessResult run = RunOstrelTool(args);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, help.Out);
    }
    EXPECT_NE(RunOstrelTool({"--help"}).Out.find("  label\t"), std::string::npos);
}

} // namespace
} // namespace ostrel
