// TDropDownList: a drop-down list that tells when its list closes, whether
// or not the operator picked another entry.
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
