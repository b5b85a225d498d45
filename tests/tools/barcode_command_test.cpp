// ostrel-tool barcode: module patterns, and PNGs that zbarimg reads back.
#include "identification/code128.h"
#include "identification/code39.h"
#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::testing;

// The module pattern on standard output must equal the library encoder's result followed by a
// newline.
TEST(BarcodeCommandTest, PrintsTheModulePattern) {
    TProcessResult code39 = RunOstrelTool({"barcode", "code39", "U12345678"});
    EXPECT_EQ(code39.ExitCode, 0);
    EXPECT_EQ(code39.Out, EncodeCode39("U12345678") + "\n");
    TProcessResult code128 = RunOstrelTool({"barcode", "code128", "U12345678"});
    EXPECT_EQ(code128.ExitCode, 0);
    EXPECT_EQ(code128.Out, EncodeCode128("U12345678") + "\n");

    // Non-ASCII text (é as UTF-8 bytes) is refused with exit code 1 and no output. An unknown
    // symbology, or --module given without its value, gives exit code 2 instead.
    TProcessResult refused = RunOstrelTool({"barcode", "code128", "caf\xC3\xA9"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(RunOstrelTool({"barcode", "code93", "A"}).ExitCode, 2);
    EXPECT_EQ(RunOstrelTool({"barcode", "code39", "A", "--module"}).ExitCode, 2);
}

#if OSTREL_TOOL_PNG
// zbarimg reads Code 39 without the full-ASCII extension, so for Code 39 it
// gives the symbol's own characters: "+H" where the text has "h".
TEST(BarcodeCommandTest, PngsDecodeBackWithZbarimg) {
    // Decoded is what zbarimg prints, which for Code 39 can differ from Text.
    struct TCase {
        const char* Symbology;
        std::string Text;
        std::string Decoded;
    };
    const TCase cases[] = {
        {"code128", "0123456789", "0123456789"},
        {"code128", "123456789", "123456789"},
        {"code128", "U12345678", "U12345678"},
        {"code128", "U00000000", "U00000000"},
        {"code128", "board no. 7", "board no. 7"},
        {"code128", "#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", "#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
        {"code128", "A\tB", "A\tB"},
        {"code39", "0123456789", "0123456789"},
        {"code39", "123456789", "123456789"},
        {"code39", "U12345678", "U12345678"},
        {"code39", "hello", "+H+E+L+L+O"},
        {"code39", "A-B.C $/+%", "A-B.C /D/O/K/E"},
    };
    // One folder serves all cases; each drawing overwrites barcode.png before zbarimg reads it.
    TScratchFolder folder;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Symbology) + " " + c.Text);
        const std::string png = folder.PathOf("barcode.png");
        TProcessResult draw = RunOstrelTool({"barcode", c.Symbology, c.Text, "--png", png,
                                             "--module", "2", "--height", "50", "--margin", "20"});
        ASSERT_EQ(draw.ExitCode, 0) << draw.Err;
        // With --raw, zbarimg prints only the decoded text, so the expectation adds just a
        // newline.
        TProcessResult read = RunProgram("zbarimg", {"--quiet", "--raw", "--nodbus", png});
        ASSERT_EQ(read.ExitCode, 0) << read.Err;
        EXPECT_EQ(read.Out, c.Decoded + "\n");
    }
}
#else
// A build without PNG support must reject --png with exit code 2 and exactly this message.
TEST(BarcodeCommandTest, PngNeedsTheGuiBuild) {
    TScratchFolder folder;
    TProcessResult run =
        RunOstrelTool({"barcode", "code39", "A", "--png", folder.PathOf("barcode.png")});
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Err, "ostrel-tool barcode: PNG output needs the GUI build\n");
}
#endif

} // namespace
} // namespace ostrel
