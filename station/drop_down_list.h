// TDropDownList: a drop-down list that tells when its list has closed,
// whether or not the operator picked another entry, with the entry picked
// already current.
#pragma once

#include <QComboBox>

namespace ostrel {

class TDropDownList : public QComboBox {
    Q_OBJECT
public:
    explicit TDropDownList(QWidget* parent = nullptr) : QComboBox(parent) {}
    void hidePopup() override;

signals:
    void ListClosed();
};

} // namespace ostrel
