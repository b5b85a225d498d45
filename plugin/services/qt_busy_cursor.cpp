#include "plugin/services/qt_busy_cursor.h"

#include <QApplication>

namespace ostrel {

void TQtBusyCursor::Begin() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TQtBusyCursor::End() {
    QApplication::restoreOverrideCursor();
}

} // namespace ostrel
