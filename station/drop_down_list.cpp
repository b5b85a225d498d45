#include "station/drop_down_list.h"

namespace ostrel {

void TDropDownList::hidePopup() {
    QComboBox::hidePopup();
    emit ListClosed();
}

} // namespace ostrel
