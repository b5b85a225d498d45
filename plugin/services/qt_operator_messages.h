// Operator messages as Qt message boxes: "Error" with OK, "Information" with
// OK, and a Yes/No confirmation where only Yes confirms.
#pragma once

#include "common/services/operator_messages.h"

#include <QPointer>
#include <QWidget>

namespace ostrel {

class TQtOperatorMessages : public IOperatorMessages {
public:
    // parent: the window the boxes stand over (may be null).
    explicit TQtOperatorMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool Confirm(const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace ostrel
