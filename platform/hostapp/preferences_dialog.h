// TPreferencesDialog: every loaded module's preferences pages, listed as
// "Module - Page" beside the page itself. OK saves every page, Cancel saves
// nothing, "Restore Defaults" restores the shown page's defaults.
#pragma once

#include "common/com/com_ptr.h"

#include <QDialog>
#include <vector>

class QListWidget;
class QStackedWidget;

namespace ostrel {

class IPreferencesPage;
class IServerModule;

class TPreferencesDialog : public QDialog {
    Q_OBJECT
public:
    // Creates and loads the pages of every module that offers some.
    TPreferencesDialog(const std::vector<ComPtr<IServerModule>>& modules,
                       QWidget* parent = nullptr);
    ~TPreferencesDialog() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    IPreferencesPage* Page(int index) const { return pages_.at(index).Get(); }
    void ShowPage(int index);
    // The buttons' actions.
    void SaveAll();
    void RestoreShownDefaults();

private:
    void AddPage(const QString& title, ComPtr<IPreferencesPage> page);

    QListWidget* list_;
    QStackedWidget* stack_;
    std::vector<ComPtr<IPreferencesPage>> pages_;
};

} // namespace ostrel
