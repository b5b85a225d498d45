// TSpinEdit: a numeric edit that keeps its value inside [minimum, maximum]
// whenever its text changes and when it loses the focus; minimum and maximum
// both 0 mean no limit. A text that is empty or not a number reads as the
// minimum. Up and down keys step the value by one.
#pragma once

#include <QLineEdit>

namespace ostrel {

class TSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    void SetRange(int minimum, int maximum);
    int Value() const;
    void SetValue(int value);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Clamped(int value) const;
    void ApplyLimits();

    int minimum_ = 0;
    int maximum_ = 0;
    bool applying_ = false;
};

} // namespace ostrel
