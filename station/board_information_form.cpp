#include "station/board_information_form.h"

namespace ostrel {

TBoardInformationForm::TBoardInformationForm(QWidget* owner) : QDialog(owner) {
    setObjectName("TBoardInformationForm");
    setWindowTitle("Registered Board Information");
    resize(1221, 890);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

} // namespace ostrel
