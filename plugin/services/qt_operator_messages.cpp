#include "plugin/services/qt_operator_messages.h"

#include <QMessageBox>

namespace ostrel {

void TQtOperatorMessages::ShowError(const std::string& text) {
    QMessageBox::critical(parent_, "Error", QString::fromStdString(text), QMessageBox::Ok);
}

void TQtOperatorMessages::ShowInformation(const std::string& text) {
    QMessageBox::information(parent_, "Information", QString::fromStdString(text), QMessageBox::Ok);
}

bool TQtOperatorMessages::Confirm(const std::string& text) {
    return QMessageBox::question(parent_, "Confirm", QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

} // namespace ostrel
