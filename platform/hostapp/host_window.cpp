#include "platform/hostapp/host_window.h"

#include "platform/hostapp/messages_panel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

namespace ostrel {

THostWindow::THostWindow(std::vector<TProcessCommand> processes, THandlers handlers)
    : processes_(std::move(processes)), handlers_(std::move(handlers)), viewArea_(new QWidget),
      messages_(new TMessagesPanel(this)) {
    setObjectName("THostWindow");
    setWindowTitle("Ostrel");
    viewArea_->setObjectName("ViewArea");
    setCentralWidget(viewArea_);
    addDockWidget(Qt::BottomDockWidgetArea, messages_);
    for (QLabel*& panel : panels_) {
        panel = new QLabel(this);
        panel->setMinimumWidth(160);
        statusBar()->addPermanentWidget(panel);
    }
    BuildMenus();
}

void THostWindow::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("E&xit", this, &QWidget::close);

    QMenu* portal = menuBar()->addMenu("&Portal");
    portal->addAction("Sign &In...", this, [this] { handlers_.SignIn(); });
    portal->addAction("Sign &Out", this, [this] { handlers_.SignOut(); });

    QMenu* tools = menuBar()->addMenu("&Tools");
    recordEditing_ = tools->addAction("&Record Editing Mode");
    recordEditing_->setObjectName("Action_RecordEditing");
    recordEditing_->setCheckable(true);
    connect(recordEditing_, &QAction::toggled, this, [this] { UpdateCommandStates(); });
    tools->addAction("&Preferences...", this, [this] { handlers_.Preferences(); });

    QMenu* station = menuBar()->addMenu("&Station");
    for (const TProcessCommand& command : processes_) {
        QAction* action = station->addAction(command.Caption);
        action->setObjectName(QString::fromStdString("Action_" + command.Process));
        connect(action, &QAction::triggered, this,
                [this, process = command.Process] { handlers_.RunProcess(process); });
        processActions_.push_back(action);
    }
    connect(station, &QMenu::aboutToShow, this, &THostWindow::UpdateCommandStates);

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction(messages_->toggleViewAction());
}

bool THostWindow::RecordEditingMode() const {
    return recordEditing_->isChecked();
}

void THostWindow::UpdateCommandStates() {
    for (size_t index = 0; index < processes_.size(); ++index) {
        TCommandStateView state = handlers_.ProcessState(processes_[index].Process);
        QAction* action = processActions_[index];
        action->setEnabled(state.Enabled);
        action->setCheckable(state.Checkable);
        action->setChecked(state.Checked);
        action->setVisible(!state.Hidden);
    }
    panels_[0]->setText(handlers_.PortalState());
    panels_[1]->setText(RecordEditingMode() ? "Record editing" : "");
}

void THostWindow::ShowLastProcess(const QString& text) {
    panels_[2]->setText(text);
}

QString THostWindow::StatusPanelText(int panel) const {
    return panels_[panel]->text();
}

} // namespace ostrel
