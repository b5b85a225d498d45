// TBoardInformationForm: the modal dialog "Registered Board Information" that
// the "Configure" process opens.
#pragma once

#include <QDialog>

namespace ostrel {

class TBoardInformationForm : public QDialog {
    Q_OBJECT
public:
    explicit TBoardInformationForm(QWidget* owner = nullptr);
};

} // namespace ostrel
