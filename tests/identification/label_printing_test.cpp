// Printing labels on the queues of a private CUPS scheduler: which queues
// get a dialog and a label, what the printed PDF reads as, and labels that
// are refused before anything is printed.
#include "common/testing/fake_services.h"
#include "identification/barcode_label.h"
#include "identification/label_printing.h"
#include "identification/printer_setup.h"
#include "tests/identification/private_cups.h"

#include <QImage>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace ostrel::testing;
using TStrings = std::vector<std::string>;

class LabelPrintingTest : public ::testing::Test {
protected:
    // What zbarimg reads on the queue's printed PDF rasterised at 360 dpi.
    std::string PrintedReading(const std::string& queue) {
        const std::string png = RasterisePrintedPdf(cups_.OutputOf(queue), scratch_, queue);
        return png.empty() ? std::string() : ZbarimgReading(png);
    }

    TStrings JobQueues() const {
        TStrings queues;
        for (const TCupsJob& job : cups_.NewJobs()) {
            queues.push_back(job.Queue);
        }
        return queues;
    }

    FakeServices services_;
    TPrivateCups cups_;
    TScratchFolder scratch_;
};

TEST_F(LabelPrintingTest, OnlyTheLabelPrinterGetsTheDialogAndALabelThatReadsAsTheText) {
    struct TCase {
        std::string Text;
        TSymbology Symbology;
        std::string Reading;
    };
    const TCase cases[] = {
        {"U12345678", TSymbology::Code128, "U12345678"},
        {"U00000000", TSymbology::Code128, "U00000000"},
        {"Board 7/b", TSymbology::Code128, "Board 7/b"},
        {"U12345678", TSymbology::Code39, "U12345678"},
        {"u1a", TSymbology::Code39, "+U1+A"},
    };
    ASSERT_EQ(cups_.Queues(), TPrivateCups::StandardQueues());
    services_.PrinterDialog.DefaultAnswer = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text + (c.Symbology == TSymbology::Code39 ? " code39" : " code128"));
        cups_.UseQueues(TPrivateCups::StandardQueues());
        TPrivateCups jobs;
        services_.PrinterDialog.Shown.clear();

        EXPECT_EQ(PrintBarcodeLabel(c.Text, c.Symbology), TStrings{"Brother_9500PC"});
        EXPECT_EQ(services_.PrinterDialog.Shown, TStrings{"Brother_9500PC"});
        ASSERT_TRUE(jobs.WaitForJobs());
        const std::vector<TCupsJob> printed = jobs.NewJobs();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].Queue, "Brother_9500PC");
        EXPECT_EQ(printed[0].Title, "Barcode Print: " + c.Text);
        EXPECT_EQ(printed[0].State, IPP_JSTATE_COMPLETED);
        EXPECT_EQ(PrintedReading("Brother_9500PC"), c.Reading + "\n");
        EXPECT_FALSE(std::filesystem::exists(cups_.OutputOf("Archive_PDF")));
    }
    EXPECT_TRUE(services_.Messages.Entries.empty());
}

// The printed page has the label in printer dots from the printable area's
// corner: rasterised at 360 dpi, the first bar is 10 dots right of it and 3
// below, and the bars are 120 dots high. The page the read-back check decodes
// is saved beside the build for a person to look at.
TEST_F(LabelPrintingTest, ThePrintedPageHasTheBarsAtTheirDots) {
    services_.PrinterDialog.DefaultAnswer = true;
    ASSERT_EQ(PrintBarcodeLabel("U12345678", TSymbology::Code128), TStrings{"Brother_9500PC"});
    ASSERT_TRUE(cups_.WaitForJobs());

    TPrinterSetup setup(QPrinterInfo::printerInfo("Brother_9500PC"));
    setup.Printer().setResolution(kLabelPrinterDpi);
    const QPoint corner = setup.Printer().pageLayout().paintRectPixels(kLabelPrinterDpi).topLeft();
    const QImage checked = RenderBarcodeLabel(
        "U12345678", TSymbology::Code128, QSize(setup.Printer().width(), setup.Printer().height()));
    ASSERT_TRUE(checked.save(QString(OSTREL_BINARY_DIR) + "/label-page-U12345678-code128.png"));

    const QImage printed(QString::fromStdString(
        RasterisePrintedPdf(cups_.OutputOf("Brother_9500PC"), scratch_, "page")));
    ASSERT_FALSE(printed.isNull());
    auto dark = [&](int x, int y) { return qGray(printed.pixel(x, y)) < 128; };
    const int left = corner.x() + 10;
    const int top = corner.y() + 3;
    EXPECT_TRUE(dark(left, top + 60));
    EXPECT_TRUE(dark(left + 1, top));
    EXPECT_TRUE(dark(left + 1, top + 119));
    EXPECT_FALSE(dark(left - 1, top + 60));
    EXPECT_FALSE(dark(left + 1, top - 1));
    EXPECT_FALSE(dark(left + 1, top + 120));
    // Code 128 starts with a bar of two modules: 6 dots.
    EXPECT_TRUE(dark(left + 5, top + 60));
    EXPECT_FALSE(dark(left + 6, top + 60));
}

TEST_F(LabelPrintingTest, TwoLabelPrintersEachGetTheirDialogAndTheirLabel) {
    cups_.UseQueues({"Archive_PDF", "Brother_9500PC", "Brother_9500PC_Line2"});
    services_.PrinterDialog.DefaultAnswer = true;

    EXPECT_EQ(PrintBarcodeLabel("U00000042", TSymbology::Code39),
              (TStrings{"Brother_9500PC", "Brother_9500PC_Line2"}));
    EXPECT_EQ(services_.PrinterDialog.Shown, (TStrings{"Brother_9500PC", "Brother_9500PC_Line2"}));
    ASSERT_TRUE(cups_.WaitForJobs());
    EXPECT_EQ(JobQueues(), (TStrings{"Brother_9500PC", "Brother_9500PC_Line2"}));
    EXPECT_EQ(PrintedReading("Brother_9500PC"), "U00000042\n");
    EXPECT_EQ(PrintedReading("Brother_9500PC_Line2"), "U00000042\n");
    EXPECT_FALSE(std::filesystem::exists(cups_.OutputOf("Archive_PDF")));
}

TEST_F(LabelPrintingTest, ACancelledDialogSkipsItsPrinterAndTheNextIsStillOffered) {
    cups_.UseQueues({"Archive_PDF", "Brother_9500PC", "Brother_9500PC_Line2"});
    services_.PrinterDialog.ScriptedAnswers = {false, true};

    EXPECT_EQ(PrintBarcodeLabel("U12345678", TSymbology::Code128),
              TStrings{"Brother_9500PC_Line2"});
    EXPECT_EQ(services_.PrinterDialog.Shown, (TStrings{"Brother_9500PC", "Brother_9500PC_Line2"}));
    ASSERT_TRUE(cups_.WaitForJobs());
    EXPECT_EQ(JobQueues(), TStrings{"Brother_9500PC_Line2"});
    EXPECT_EQ(PrintedReading("Brother_9500PC_Line2"), "U12345678\n");
    EXPECT_FALSE(std::filesystem::exists(cups_.OutputOf("Brother_9500PC")));
    EXPECT_TRUE(services_.Messages.Entries.empty());
}

TEST_F(LabelPrintingTest, EveryDialogCancelledPrintsNothingAndSaysNothing) {
    cups_.UseQueues({"Brother_9500PC", "Brother_9500PC_Line2"});
    services_.PrinterDialog.DefaultAnswer = false;

    EXPECT_TRUE(PrintBarcodeLabel("U12345678", TSymbology::Code128).empty());
    EXPECT_EQ(services_.PrinterDialog.Shown.size(), 2u);
    ASSERT_TRUE(cups_.WaitForJobs());
    EXPECT_TRUE(cups_.NewJobs().empty());
    EXPECT_TRUE(services_.Messages.Entries.empty());
}

// The mark is matched in its case: "9500pc" is no label printer.
TEST_F(LabelPrintingTest, WithoutALabelPrinterNothingIsPrintedAndNothingSaid) {
    cups_.UseQueues({"Archive_PDF", "brother_9500pc"});
    services_.PrinterDialog.DefaultAnswer = true;

    EXPECT_TRUE(PrintBarcodeLabel("U12345678", TSymbology::Code128).empty());
    EXPECT_TRUE(PrintBarcodeLabel("", TSymbology::Code128).empty());
    EXPECT_TRUE(services_.PrinterDialog.Shown.empty());
    ASSERT_TRUE(cups_.WaitForJobs());
    EXPECT_TRUE(cups_.NewJobs().empty());
    EXPECT_TRUE(services_.Messages.Entries.empty());
}

// A label that does not read back is printed on no printer, not even on one
// whose page would have held it, and the operator is told why.
TEST_F(LabelPrintingTest, ALabelThatDoesNotReadBackIsPrintedNowhere) {
    struct TCase {
        std::string Text;
        TSymbology Symbology;
        std::string Error;
    };
    const std::string tooWide(120, 'W');
    const std::string prefix = "The barcode label was not printed: its ";
    const TCase cases[] = {
        {tooWide, TSymbology::Code128,
         prefix + "Code 128 barcode of \"" + tooWide +
             "\" on the page of printer \"Brother_9500PC\" cannot be read back."},
        {"caf\xC3\xA9", TSymbology::Code39,
         prefix + "Code 39 barcode of \"caf\xC3\xA9\" on the page of printer \"Brother_9500PC\" "
                  "cannot carry that text."},
        {"", TSymbology::Code128,
         prefix + "Code 128 barcode of \"\" on the page of printer \"Brother_9500PC\" "
                  "cannot carry that text."},
    };
    cups_.UseQueues({"Brother_9500PC", "Brother_9500PC_Line2"});
    services_.PrinterDialog.DefaultAnswer = true;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        services_.Messages.Entries.clear();
        services_.PrinterDialog.Shown.clear();
        EXPECT_TRUE(PrintBarcodeLabel(c.Text, c.Symbology).empty());
        EXPECT_EQ(services_.PrinterDialog.Shown.size(), 2u);
        EXPECT_EQ(services_.Messages.TextsOf(FakeOperatorMessages::Kind::Error), TStrings{c.Error});
    }
    ASSERT_TRUE(cups_.WaitForJobs());
    EXPECT_TRUE(cups_.NewJobs().empty());
}

} // namespace
} // namespace ostrel
