#include "station/spin_edit.h"

#include <QKeyEvent>
#include <algorithm>

namespace ostrel {

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent) {
    setText("0");
    connect(this, &QLineEdit::textChanged, this, [this] { ApplyLimits(); });
}

void TSpinEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    ApplyLimits();
}

int TSpinEdit::Value() const {
    bool ok = false;
    int value = text().trimmed().toInt(&ok);
    return ok ? value : minimum_;
}

void TSpinEdit::SetValue(int value) {
    setText(QString::number(Clamped(value)));
}

int TSpinEdit::Clamped(int value) const {
    if (minimum_ == 0 && maximum_ == 0) {
        return value;
    }
    return std::clamp(value, minimum_, std::max(minimum_, maximum_));
}

void TSpinEdit::ApplyLimits() {
    if (applying_ || (minimum_ == 0 && maximum_ == 0)) {
        return;
    }
    bool ok = false;
    int typed = text().trimmed().toInt(&ok);
    // An empty or half-typed text stays while the operator types; it reads
    // as the minimum and is corrected when the edit loses the focus.
    if (!ok) {
        return;
    }
    int clamped = Clamped(typed);
    if (clamped != typed) {
        // setText forgets that the operator changed the text; keep the mark.
        bool modified = isModified();
        applying_ = true;
        setText(QString::number(clamped));
        applying_ = false;
        setModified(modified);
    }
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    if (!(minimum_ == 0 && maximum_ == 0)) {
        bool modified = isModified();
        SetValue(Value());
        setModified(modified);
    }
    QLineEdit::focusOutEvent(event);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        SetValue(Value() + (event->key() == Qt::Key_Up ? 1 : -1));
        setModified(true);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ostrel
