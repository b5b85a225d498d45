// Printing the barcode label from the board identification dialog on the
// queues of the private CUPS scheduler. The printing's own tests read the
// printed page back; here one journey goes through the dialog.
#include "tests/identification/private_cups.h"
#include "tests/station/one_wire_programming_fixture.h"

namespace ostrel::testing {
namespace {

TEST_F(OneWireProgrammingFormTest, PrintBarcodeLabelPrintsOnTheLabelPrinter) {
    TPrivateCups cups;
    cups.UseQueues(TPrivateCups::StandardQueues());
    Open({});
    ScanBoardType("DB-IO8");
    form_->UseDigitSource([] { return 4; });
    fakes_.Messages.DefaultAnswer = true;
    fakes_.PrinterDialog.DefaultAnswer = true;
    Click(Button("Button_GenerateUniqueID"));
    ASSERT_EQ(LabelText("Label_BarcodeValue"), "U44444444");

    TPrivateCups jobs;
    Click(Button("Button_PrintBarCode"));
    EXPECT_EQ(fakes_.PrinterDialog.Shown, std::vector<std::string>{"Brother_9500PC"});
    ASSERT_TRUE(jobs.WaitForJobs());
    std::vector<TCupsJob> printed = jobs.NewJobs();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].Queue, "Brother_9500PC");
    EXPECT_EQ(printed[0].Title, "Barcode Print: U44444444");
    EXPECT_TRUE(Told(FakeOperatorMessages::Kind::Error).empty());
}

} // namespace
} // namespace ostrel::testing
