// What a button or label showed each time it was painted: the texts an
// operator saw while a step ran, even those replaced before the step ended.
#pragma once

#include <QEvent>
#include <QObject>
#include <string>
#include <vector>

namespace ostrel::testing {

template <class Widget> class TPaintedTexts : public QObject {
public:
    explicit TPaintedTexts(Widget* widget) : widget_(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            Texts.push_back(widget_->text().toStdString());
        }
        return false;
    }
    // Whether the texts were painted in this order, others between them
    // allowed.
    bool ShowedInOrder(const std::vector<std::string>& expected) const {
        size_t next = 0;
        for (const std::string& text : Texts) {
            if (next < expected.size() && text == expected[next]) {
                ++next;
            }
        }
        return next == expected.size();
    }
    bool Showed(const std::string& text) const { return ShowedInOrder({text}); }

    std::vector<std::string> Texts;

private:
    Widget* widget_;
};

} // namespace ostrel::testing
