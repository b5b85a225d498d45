// TMessagesPanel: the dockable "Messages" panel: the workspace's message
// panel as a table, and its output lines (start-up messages among them).
#pragma once

#include "platform/hostapp/workspace/workspace_listener.h"

#include <QDockWidget>

class QPlainTextEdit;
class QTreeWidget;

namespace ostrel {

class TMessagesPanel : public QDockWidget, public IWorkspaceListener {
    Q_OBJECT
public:
    explicit TMessagesPanel(QWidget* parent = nullptr);

    void OnOutputLine(const std::string& line) override;
    void OnMessage(const TWorkspaceMessage& message) override;

    QTreeWidget* Messages() const { return messages_; }
    QPlainTextEdit* Output() const { return output_; }

private:
    QTreeWidget* messages_;
    QPlainTextEdit* output_;
};

} // namespace ostrel
