#include "plugin/services/qt_event_loop.h"

#include <QCoreApplication>

namespace ostrel {

void TQtEventLoop::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

} // namespace ostrel
