#include "plugin/form_embedding.h"

#include "common/com/guard.h"

#include <QLayout>
#include <QVBoxLayout>

namespace ostrel {

void EmbedForm(QWidget* form, TWindowHandle parent) {
    if (parent == nullptr) {
        // Taken out of the host's window, the hidden form has no window of
        // its own until it is shown again.
        form->hide();
        form->setParent(nullptr);
        return;
    }
    auto* host = static_cast<QWidget*>(parent);
    form->setParent(host, Qt::Widget);
    QLayout* layout = host->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(form);
    form->show();
}

void FormBounds(const QWidget* form, int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
    RequirePointer(left);
    RequirePointer(top);
    RequirePointer(width);
    RequirePointer(height);
    QRect bounds = form->geometry();
    *left = bounds.left();
    *top = bounds.top();
    *width = bounds.width();
    *height = bounds.height();
}

} // namespace ostrel
