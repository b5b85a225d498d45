// The test programme's widgets that the station form and the board
// information dialog show alike: the caption bar "Test Program" with the
// testing summary at its right, the tests frame in its border, and the two
// download labels.
#pragma once

class QLabel;
class QWidget;

namespace ostrel {

struct TProgrammeWidgets {
    QLabel* Caption;
    QLabel* Summary;
    QWidget* CaptionBar;
    QWidget* TestsBorder;
    QLabel* DownloadHard;
    QLabel* DownloadSoft;
    // The two download labels one below the other.
    QWidget* Files;
};

// Makes them on panel around the form's tests frame.
TProgrammeWidgets MakeProgrammeWidgets(QWidget* testsFrame, QWidget* panel);

} // namespace ostrel
