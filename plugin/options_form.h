// TOptionsForm: the base of a preferences page's form. It keeps the page's
// modified flag and the loading mark and carries out the page operations the
// host calls; a page says what Save, Load and Restore defaults mean.
#pragma once

#include <QWidget>

namespace ostrel {

class TOptionsForm : public QWidget {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    // The flag, or else whether any control reports a change of its own.
    bool Modified() const;
    // Ignored while loading; clearing it also clears the controls' marks.
    void SetModified(bool modified);
    void Save() { DoSave(); }
    // Reads the stored values into the controls with the loading mark set,
    // then clears the controls' change marks. The mark is cleared afterwards,
    // also after an error.
    void Load();
    void RestoreDefaults() { DoRestoreDefaults(); }

protected:
    virtual void DoSave() = 0;
    virtual void DoLoad() = 0;
    virtual void DoRestoreDefaults() = 0;

private:
    // The line edits of the page stand for its controls: they know whether
    // the operator changed them.
    bool AnyControlChanged() const;
    void ClearControlMarks();

    bool modified_ = false;
    bool loading_ = false;
};

} // namespace ostrel
