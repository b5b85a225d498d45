#include "station/programme_widgets.h"

#include "station/form_widgets.h"
#include "station/station_colors.h"

#include <QLabel>

namespace ostrel {

TProgrammeWidgets MakeProgrammeWidgets(QWidget* testsFrame, QWidget* panel) {
    TProgrammeWidgets widgets{};
    widgets.Caption = MakeCaption("Test Program", panel);
    widgets.Caption->setObjectName("Label_Tests");
    widgets.Summary = MakeLabel("Label_TestSummary", "Testing Status : ", panel);
    SetTextColor(widgets.Summary, kStationGreen);
    widgets.CaptionBar = CaptionWithLabel(widgets.Caption, widgets.Summary, panel);
    widgets.TestsBorder = Border("Border_Tests", testsFrame, panel);
    widgets.DownloadHard = MakeLabel("Label_DownloadFile_Hard", "File to Download...", panel);
    widgets.DownloadSoft = MakeLabel("Label_DownloadFile_Soft", "File to Download...", panel);
    widgets.Files = Section(panel, {widgets.DownloadHard, widgets.DownloadSoft});
    return widgets;
}

} // namespace ostrel
