#include "platform/hostapp/messages_panel.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace ostrel {

TMessagesPanel::TMessagesPanel(QWidget* parent)
    : QDockWidget("Messages", parent), messages_(new QTreeWidget), output_(new QPlainTextEdit) {
    setObjectName("Dock_Messages");
    messages_->setObjectName("Grid_Messages");
    messages_->setHeaderLabels({"Class", "Message", "Source", "Document"});
    messages_->setRootIsDecorated(false);
    messages_->header()->setStretchLastSection(true);
    messages_->setColumnWidth(1, 520);
    output_->setObjectName("Memo_Output");
    output_->setReadOnly(true);
    auto* tabs = new QTabWidget(this);
    tabs->addTab(messages_, "Messages");
    tabs->addTab(output_, "Output");
    setWidget(tabs);
}

void TMessagesPanel::OnOutputLine(const std::string& line) {
    output_->appendPlainText(QString::fromStdString(line));
}

void TMessagesPanel::OnMessage(const TWorkspaceMessage& message) {
    auto* row = new QTreeWidgetItem(messages_, {QString::fromStdString(message.Class),
                                                QString::fromStdString(message.Text),
                                                QString::fromStdString(message.Source),
                                                QString::fromStdString(message.Document)});
    messages_->scrollToItem(row);
}

} // namespace ostrel
