// The test-station form's frame: its controls, captions, colours, grids and
// frames, and the host notifications it takes.
#include "api/host/notification_objects.h"
#include "production/ostrel.h"
#include "station/banded_tree_grid.h"
#include "station/form_widgets.h"
#include "station/grid_view.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_test_form.h"
#include "station/production_tests_frame.h"
#include "station/station_colors.h"
#include "tests/harness/harness_client.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::THarnessClient;

// Builds a form over a harness client and a fresh controller, with no document. Find looks a child
// up by object name and records a named, non-fatal failure when there is none. Members are built
// in declaration order, so the client and controller exist before the form is given them and
// outlive it.
class ProductionTestFormTest : public ::testing::Test {
protected:
    // findChild searches every descendant, not only direct children. A missing name gives null
    // after the failure is recorded, so callers must check the pointer before using it.
    template <class T> T* Find(const char* name) {
        T* found = form.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    TBandedTreeGrid* Grid(const char* name) { return Find<TBandedTreeGrid>(name); }
    void Notify(ComPtr<INotification> notification) {
        // The form gets a raw pointer, and the ComPtr argument keeps the notification alive for
        // the length of the call.
        form.ReceiveNotification(notification.Get());
    }

    ComPtr<THarnessClient> client{new THarnessClient};
    ComPtr<TOstrel> controller{new TOstrel};
    TProductionTestForm form{client.Get(), *controller, /*document=*/nullptr};
};

TEST_F(ProductionTestFormTest, FormIsTheWhiteEpmTestStation) {
    EXPECT_EQ(form.windowTitle().toStdString(), "EPM Test Station");
    // The fixed starting size of the form, and a white window background.
    EXPECT_EQ(form.size(), QSize(1482, 1028));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(ProductionTestFormTest, ButtonsCarryTheirCaptions) {
    struct TCase {
        const char* Name;
        const char* Caption;
    };
    // "&&" is how Qt shows a literal ampersand in a caption, since a single "&" marks a shortcut
    // key. Leading and trailing spaces are part of the expected captions.
    const TCase cases[] = {
        {"Button_ReloadObjects", "Load Production Data"},
        {"Button_RunBoardIdentification", "Board Tracking && Identification..."},
        {"Button_ScanQuendles", "Scan Quendles"},
        {"Button_ScanOneWire", "Direct 1-Wire Scan"},
        {"Button_RunAutomaticProductionSteps", "Run Automatic Production Steps"},
        {"Button_RegisterBoard", "Register Board"},
        {"Button_AddPass", "Add Result - Passed "},
        {"Button_AddFail", "Add Result - Failed"},
        {"Button_ProgramDevice", " Download Now"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // A missing button has already been reported by Find, so its caption check is skipped.
        if (auto* button = Find<QPushButton>(test.Name)) {
            EXPECT_EQ(button->text().toStdString(), test.Caption);
        }
    }
    EXPECT_EQ(Find<QPushButton>("Button_ReloadObjects")->toolTip().toStdString(),
              "Refresh objects from server");
}

TEST_F(ProductionTestFormTest, LabelsCarryTheirTextsAndColours) {
    struct TCase {
        const char* Name;
        const char* Text;
        // The colour is checked only for labels that give one.
        std::optional<QColor> Color;
    };
    const TCase cases[] = {
        {"Label_ConnectionStatus", "Not Logged in to Repository", kStationGrey},
        {"Label_TestSummary", "Testing Status : ", kStationGreen},
        {"Label_AssemblyBatches", "Open Assembly Batches", std::nullopt},
        {"Label_Tests", "Test Program", std::nullopt},
        {"Label_DownloadFile_Hard", "File to Download...", std::nullopt},
        {"Label_DownloadFile_Soft", "File to Download...", std::nullopt},
        {"Label_OpenBatch", "Assembly Batch", std::nullopt},
        {"Label_OpenBoardKind", "Board Type", std::nullopt},
        {"Label_OpenBoard", "Board Instance", std::nullopt},
        {"Label_OpenTestStage", "Test Stage", std::nullopt},
        {"Label_OpenTestElement", "Test Element", std::nullopt},
        {"Label_OpenTest", "Test", std::nullopt},
        {"Label_OpenTestResult", "Test Result", std::nullopt},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        auto* label = Find<QLabel>(test.Name);
        if (label == nullptr) {
            continue;
        }
        EXPECT_EQ(label->text().toStdString(), test.Text);
        if (test.Color) {
            EXPECT_EQ(TextColor(label), *test.Color);
        }
    }
    // Both status labels are right-aligned.
    EXPECT_TRUE(Find<QLabel>("Label_ConnectionStatus")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(Find<QLabel>("Label_TestSummary")->alignment() & Qt::AlignRight);

    auto* barcode = Find<QLineEdit>("Edit_ScannedBarcode");
    // The barcode box starts with a bold prompt text, not empty.
    EXPECT_EQ(barcode->text().toStdString(), "Click here and scan Unique-ID");
    EXPECT_TRUE(barcode->font().bold());
    EXPECT_NE(Find<TPictureBox>("Image_Board"), nullptr);
}

TEST_F(ProductionTestFormTest, GridsHaveTheirBandsAndColumns) {
    struct TCase {
        const char* Grid;
        const char* Band;
        std::vector<std::pair<const char*, const char*>> Columns;
        std::vector<const char*> Hidden;
        TGridSortKey Sort;
    };
    // Each grid has one band. Columns are checked by index for name and caption, the hidden ones
    // are listed by name, and each grid has exactly one sort key.
    const TCase cases[] = {
        {"Grid_BoardKinds",
         "All Board Classes and Tests",
         {{"BoardTypesColumn_Name", "Board Class Name"},
          {"BoardTypesColumn_DesignItemID", "Design Item ID"},
          {"BoardTypesColumn_GUID", ""},
          {"BoardTypesColumn_ObjectType", ""}},
         {"BoardTypesColumn_GUID", "BoardTypesColumn_ObjectType"},
         {0, Qt::AscendingOrder}},
        {"Grid_AssemblyBatches",
         "All Board Classes and Tests",
         {{"AssemblyBatchColumn_BatchId", "Batch ID"},
          {"AssemblyBatchColumn_Date", "Creation Date"},
          {"AssemblyBatchColumn_GUID", ""}},
         {"AssemblyBatchColumn_GUID"},
         {1, Qt::DescendingOrder}},
        {"Grid_Instructions",
         "Test Instructions",
         {{"InstructionGridColumn_Index", ""},
          {"InstructionGridColumn_Detail", "Detail"},
          {"InstructionGridColumn_GUID", ""}},
         {"InstructionGridColumn_GUID"},
         {0, Qt::AscendingOrder}},
        {"Grid_Equipment",
         "Test Equipment",
         {{"EquipmentGridColumn_Index", "Name"},
          {"EquipmentGridColumn_Description", "Description"},
          {"EquipmentGridColumn_GUID", ""}},
         {"EquipmentGridColumn_GUID"},
         {0, Qt::AscendingOrder}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Grid);
        TBandedTreeGrid* grid = Grid(test.Grid);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->BandCount(), 1);
        EXPECT_EQ(grid->BandCaption(0).toStdString(), test.Band);
        ASSERT_EQ(grid->ColumnCount(), static_cast<int>(test.Columns.size()));
        for (int column = 0; column < grid->ColumnCount(); ++column) {
            EXPECT_EQ(grid->Column(column).Name.toStdString(), test.Columns[column].first);
            EXPECT_EQ(grid->Column(column).Caption.toStdString(), test.Columns[column].second);
            // A column should be hidden exactly when its name appears in the case's hidden list.
            bool hidden = std::find_if(test.Hidden.begin(), test.Hidden.end(), [&](const char* n) {
                              return grid->Column(column).Name == n;
                          }) != test.Hidden.end();
            EXPECT_EQ(grid->View()->isColumnHidden(column), hidden) << column;
        }
        EXPECT_EQ(grid->View()->SortKeys(), std::vector<TGridSortKey>{test.Sort});
    }
    // The instruction index is bold, and the instruction detail and equipment description columns
    // wrap across several lines.
    EXPECT_TRUE(Grid("Grid_Instructions")->Column(0).Bold);
    EXPECT_TRUE(Grid("Grid_Instructions")->Column(1).MultiLine);
    EXPECT_TRUE(Grid("Grid_Equipment")->Column(1).MultiLine);
}

TEST_F(ProductionTestFormTest, FramesHaveTheirBandsColumnsAndBackgrounds) {
    TBandedTreeGrid* boards = form.BoardsFrame()->MainGrid();
    TBandedTreeGrid* tests = form.TestsFrame()->MainGrid();
    // Both frames name their grid "MainGrid", so the grids are reached through the frames, and
    // each frame is then checked inside its own border.
    EXPECT_EQ(boards->objectName().toStdString(), "MainGrid");
    EXPECT_EQ(tests->objectName().toStdString(), "MainGrid");
    EXPECT_NE(Find<QWidget>("Border_QuendleContents")->findChild<TProductionBoardsFrame*>(),
              nullptr);
    EXPECT_NE(Find<QWidget>("Border_Tests")->findChild<TProductionTestsFrame*>(), nullptr);

    struct TColumn {
        const char* Name;
        const char* Caption;
        int Band;
        std::optional<QColor> Background;
        bool Hidden;
    };
    // The backgrounds of the scan, description and server column groups. Hidden columns and the
    // stage and result columns have none.
    const QColor scan(207, 222, 210), description(231, 224, 194), server(240, 231, 230);
    const std::vector<TColumn> boardColumns = {
        {"QLGridColumn_UniqueId_Scan", "Unique-ID", 0, scan, false},
        {"QLGridColumn_ClassId_Scan", "Board Type", 0, scan, false},
        {"QLGridColumn_BatchId_Scan", "Batch-ID", 0, scan, false},
        {"QLGridColumn_VendorId_Scan", "Vendor-ID", 0, scan, false},
        {"QLGridColumn_Description", "Description", 1, description, false},
        {"QLGridColumn_ModifiedBy_SF", "Registered By", 2, server, false},
        {"QLGridColumn_ModifiedDate_SF", "Date", 2, server, false},
        {"QLGridColumn_ClassId_SF", "Board Type", 2, server, false},
        {"QLGridColumn_BatchId_SF", "Batch-ID", 2, server, false},
        {"QLGridColumn_VendorId_SF", "Vendor-ID", 2, server, false},
        {"QLGridColumn_Page_Scan", "Page", 0, std::nullopt, true},
        {"QLGridColumn_GUID", "", 0, std::nullopt, true},
    };
    const std::vector<TColumn> testColumns = {
        {"TestGridColumn_Index", "Stage", 0, std::nullopt, false},
        {"TestGridColumn_Description", "Description", 0, scan, false},
        {"TestGridColumn_TestFunction", "Tested Feature/Function", 0, scan, false},
        {"TestGridColumn_TestResultNo", "Test ID", 1, server, false},
        {"TestGridColumn_Tester", "Tester", 1, server, false},
        {"TestGridColumn_TestRunDate", "Test Date", 1, server, false},
        {"TestGridColumn_TestResult", "Result", 1, std::nullopt, false},
        {"TestGridColumn_GUID", "", 0, std::nullopt, true},
        {"TestGridColumn_ObjectType", "", 0, std::nullopt, true},
    };
    struct TFrame {
        TBandedTreeGrid* Grid;
        std::vector<const char*> Bands;
        // A reference to one of the two local column lists, which outlive the loop that reads
        // them.
        const std::vector<TColumn>& Columns;
    };
    for (const TFrame& frame : {TFrame{boards,
                                       {"1-Wire Codes / Unique-ID Barcodes",
                                        "Board Type Description", "Registered Board Data"},
                                       boardColumns},
                                TFrame{tests, {"Program Stages", "Results"}, testColumns}}) {
        ASSERT_EQ(frame.Grid->BandCount(), static_cast<int>(frame.Bands.size()));
        for (int band = 0; band < frame.Grid->BandCount(); ++band) {
            EXPECT_EQ(frame.Grid->BandCaption(band).toStdString(), frame.Bands[band]);
        }
        ASSERT_EQ(frame.Grid->ColumnCount(), static_cast<int>(frame.Columns.size()));
        for (int column = 0; column < frame.Grid->ColumnCount(); ++column) {
            const TColumn& expected = frame.Columns[column];
            SCOPED_TRACE(expected.Name);
            const TGridColumn& actual = frame.Grid->Column(column);
            EXPECT_EQ(actual.Name.toStdString(), expected.Name);
            EXPECT_EQ(actual.Caption.toStdString(), expected.Caption);
            EXPECT_EQ(actual.Band, expected.Band);
            EXPECT_EQ(actual.Background, expected.Background);
            EXPECT_EQ(frame.Grid->View()->isColumnHidden(column), expected.Hidden);
        }
    }
    EXPECT_TRUE(tests->Column(TProductionTestsFrame::kTestResultNo).FixedPitch);
    // The boards grid draws no root branch indicators, since its rows are a flat list.
    EXPECT_FALSE(boards->View()->rootIsDecorated());
}

TEST_F(ProductionTestFormTest, EquipmentTabShowsTheEquipmentInTheInstructionsPlace) {
    // The form must be shown for isVisible() to report true.
    form.show();
    auto* tabs = Find<QTabBar>("Tabset_TestInfo");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0).toStdString(), " Test Instructions ");
    EXPECT_EQ(tabs->tabText(1).toStdString(), " Test Equipment ");
    QWidget* instructions = Find<QWidget>("Border_Instructions");
    QWidget* equipment = Find<QWidget>("Border_Equipment");
    EXPECT_TRUE(equipment->isHidden());
    EXPECT_TRUE(instructions->isVisible());

    // Choosing the equipment tab swaps which border is shown, and the equipment border takes the
    // same place as the instructions. Switching back restores the instructions.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(equipment->isVisible());
    EXPECT_TRUE(instructions->isHidden());
    EXPECT_EQ(equipment->geometry(), instructions->geometry());
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(instructions->isVisible());
    EXPECT_TRUE(equipment->isHidden());
}

TEST_F(ProductionTestFormTest, RecordLinksCarryTheirMenus) {
    struct TCase {
        QMenu* Menu;
        const char* EditItem;
    };
    for (TCase test : {TCase{form.BoardKindMenu(), "Update Ownership..."},
                       TCase{form.TestMenu(), "Clone Test && Instructions..."},
                       TCase{form.TestStageMenu(), "Clone Test Stage && Elements..."}}) {
        SCOPED_TRACE(test.EditItem);
        // Each menu has just two actions: "Open..." and an edit item that is hidden and disabled.
        ASSERT_EQ(test.Menu->actions().size(), 2);
        EXPECT_EQ(test.Menu->actions()[0]->text().toStdString(), "Open...");
        QAction* edit = test.Menu->actions()[1];
        EXPECT_EQ(edit->text().toStdString(), test.EditItem);
        EXPECT_FALSE(edit->isVisible());
        EXPECT_FALSE(edit->isEnabled());
    }
}

TEST_F(ProductionTestFormTest, PortalNotificationsShowTheSignInState) {
    auto* status = Find<QLabel>("Label_ConnectionStatus");
    // The portal state is set before each notification, since the label is expected to show
    // whatever the client reports at that moment.
    client->Portal->SignedIn = true;
    client->Portal->User = "alice";
    Notify(MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedIn));
    EXPECT_EQ(status->text().toStdString(), "Signed in as alice");
    EXPECT_EQ(TextColor(status), kStationGreen);

    client->Portal->SignedIn = false;
    Notify(MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedOut));
    EXPECT_EQ(status->text().toStdString(), "Not signed in");
    EXPECT_EQ(TextColor(status), kStationGrey);
}

TEST(ProductionTestFormWithoutHostTest, PortalNotificationsShowNobodySignedIn) {
    ComPtr<TOstrel> controller{new TOstrel};
    // With no client there is no portal to ask, so a sign-in notification still leaves "Not signed
    // in" in grey.
    TProductionTestForm form{/*client=*/nullptr, *controller, /*document=*/nullptr};
    auto* status = form.findChild<QLabel*>("Label_ConnectionStatus");
    ASSERT_NE(status, nullptr);
    form.ReceiveNotification(
        MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedIn).Get());
    EXPECT_EQ(status->text().toStdString(), "Not signed in");
    EXPECT_EQ(TextColor(status), kStationGrey);
}

TEST_F(ProductionTestFormTest, SigningOutClearsTheGridsAndThePicture) {
    std::vector<TBandedTreeGrid*> grids = {
        Grid("Grid_BoardKinds"), Grid("Grid_AssemblyBatches"),   Grid("Grid_Instructions"),
        Grid("Grid_Equipment"),  form.BoardsFrame()->MainGrid(), form.TestsFrame()->MainGrid()};
    auto* picture = Find<TPictureBox>("Image_Board");
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);

    // Signing in refills the board kinds from what the portal cache holds.
    struct TCase {
        ComPtr<INotification> Notification;
        bool Clears;
        bool RefillsKinds;
    };
    // Only the portal sign-out code clears. The same code sent as a system notification does not,
    // and neither does an unknown portal code of 5. Sign-in refills the board kinds from the
    // controller and leaves the other grids alone.
    const TCase cases[] = {
        {MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedIn), false,
         true},
        {MakeNotification<TNotificationWithCode<IPortalNotification>>(5), false, false},
        {MakeNotification<TNotificationWithCode<ISystemNotification>>(kSystemRandomReseed), false,
         false},
        {MakeNotification<TNotificationWithCode<ISystemNotification>>(kPortalSignedOut), false,
         false},
        {MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedOut), true,
         false},
    };
    for (const TCase& test : cases) {
        // Every case starts with one row in each grid and a picture shown, so each case shows its
        // own effect.
        for (TBandedTreeGrid* grid : grids) {
            grid->Clear();
            grid->AddRow()->SetText(0, "row");
        }
        picture->SetPicture(image);
        Notify(test.Notification);
        for (TBandedTreeGrid* grid : grids) {
            int rows = test.Clears ? 0 : 1;
            // grids[0] is the board kinds grid, which sign-in refills to the controller's board
            // kind count.
            if (test.RefillsKinds && grid == grids[0]) {
                rows = controller->BoardKindsCount();
            }
            EXPECT_EQ(grid->RowCount(), rows) << grid->objectName().toStdString();
        }
        // The picture is removed exactly when the grids are cleared.
        EXPECT_EQ(picture->HasPicture(), !test.Clears);
    }
}

} // namespace
} // namespace ostrel
