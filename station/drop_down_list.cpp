#include "station/drop_down_list.h"

namespace ostrel {

void TDropDownList::hidePopup() {
    QComboBox::hidePopup();
    // The list closes before the entry clicked in it becomes the current
    // one; the news waits until it has.
    QMetaObject::invokeMethod(this, &TDropDownList::ListClosed, Qt::QueuedConnection);
}

} // namespace ostrel
