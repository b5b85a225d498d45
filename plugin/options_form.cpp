/*
 * Tracks a preferences page's changes: a page counts as modified when its own flag is set or any
 * child QLineEdit reports an edit, and Load suppresses SetModified while the page fills its
 * controls.
 */
#include "plugin/options_form.h"

#include <QLineEdit>

namespace ostrel {

TOptionsForm::TOptionsForm(QWidget* parent) : QWidget(parent) {}

bool TOptionsForm::Modified() const {
    return modified_ || AnyControlChanged();
}

void TOptionsForm::SetModified(bool modified) {
    if (loading_) {
        return;
    }
    modified_ = modified;
    if (!modified) {
        ClearControlMarks();
    }
}

void TOptionsForm::Load() {
    struct TLoadingMark {
        bool& Loading;
        explicit TLoadingMark(bool& loading) : Loading(loading) { Loading = true; }
        ~TLoadingMark() { Loading = false; }
    } mark(loading_);
    DoLoad();
    ClearControlMarks();
}

bool TOptionsForm::AnyControlChanged() const {
    // findChildren searches recursively, so line edits inside group boxes or nested widgets count
    // too.
    const auto edits = findChildren<QLineEdit*>();
    return std::any_of(edits.begin(), edits.end(),
                       [](const QLineEdit* edit) { return edit->isModified(); });
}

void TOptionsForm::ClearControlMarks() {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        edit->setModified(false);
    }
}

} // namespace ostrel
