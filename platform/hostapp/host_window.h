// THostWindow: the host's main window: the document's view in the middle,
// the "Messages" panel, the menus (file, portal, tools, the station's
// processes) and three status-bar panels: the sign-in state, the
// record-editing mode and the last process run.
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;

namespace ostrel {

class TMessagesPanel;

// A menu entry that runs a process of a server.
struct TProcessCommand {
    QString Caption;
    std::string Process;
};

struct TCommandStateView {
    bool Enabled = true;
    bool Checkable = false;
    bool Checked = false;
    bool Hidden = false;
};

class THostWindow : public QMainWindow {
    Q_OBJECT
public:
    struct THandlers {
        std::function<void()> SignIn;
        std::function<void()> SignOut;
        std::function<void()> Preferences;
        std::function<void(const std::string& process)> RunProcess;
        std::function<TCommandStateView(const std::string& process)> ProcessState;
        std::function<QString()> PortalState;
    };

    THostWindow(std::vector<TProcessCommand> processes, THandlers handlers);

    // The window the document's view is embedded in.
    QWidget* ViewArea() const { return viewArea_; }
    TMessagesPanel* MessagesPanel() const { return messages_; }
    bool RecordEditingMode() const;
    QAction* RecordEditingAction() const { return recordEditing_; }

    // Refreshes the process menu from the processes' states and the status
    // panels.
    void UpdateCommandStates();
    void ShowLastProcess(const QString& text);
    QString StatusPanelText(int panel) const;

private:
    void BuildMenus();

    std::vector<TProcessCommand> processes_;
    std::vector<QAction*> processActions_;
    THandlers handlers_;
    QWidget* viewArea_;
    TMessagesPanel* messages_;
    QAction* recordEditing_ = nullptr;
    QLabel* panels_[3] = {};
};

} // namespace ostrel
