// TProductionTestForm: the test station, the view of the production-test
// document ("EPM Test Station"). It holds the layout of the station with its
// controls, grids and the boards and tests frames, and takes the host
// notifications the document passes on.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace ostrel {

class INotification;
class TBandedTreeGrid;
class TPictureBox;
class TProductionBoardsFrame;
class TProductionTestsFrame;
class TRecordFlowPicture;

class TProductionTestForm : public QWidget {
    Q_OBJECT
public:
    explicit TProductionTestForm(QWidget* owner = nullptr);
    ~TProductionTestForm() override;

    // A code-6 system notification reseeds the random number generator;
    // portal notifications show the sign-in state, and signing out also
    // clears the grids and the board picture.
    void ReceiveNotification(INotification* notification);

    TProductionBoardsFrame* BoardsFrame() const { return boardsFrame_; }
    TProductionTestsFrame* TestsFrame() const { return testsFrame_; }
    // The pop-up menus of the "Board Type", "Test" and "Test Stage" links.
    QMenu* BoardKindMenu() const { return boardKindMenu_; }
    QMenu* TestMenu() const { return testMenu_; }
    QMenu* TestStageMenu() const { return testStageMenu_; }

private:
    QWidget* BuildLeftColumn();
    QWidget* BuildLinksPanel();
    QWidget* BuildRightPart();
    QWidget* BuildBoardsPanel();
    QWidget* BuildTestsPanel();
    QWidget* BuildTestInfoPanel();
    QMenu* AttachMenu(const QString& linkName, const QString& menuName, const QString& editItem);
    void ShowConnectionStatus();
    void ClearAfterSignOut();

    TRecordFlowPicture* recordFlow_ = nullptr;
    TBandedTreeGrid* boardKindsGrid_ = nullptr;
    TBandedTreeGrid* batchesGrid_ = nullptr;
    TBandedTreeGrid* instructionsGrid_ = nullptr;
    TBandedTreeGrid* equipmentGrid_ = nullptr;
    TPictureBox* boardImage_ = nullptr;
    QLabel* connectionStatus_ = nullptr;
    TProductionBoardsFrame* boardsFrame_ = nullptr;
    TProductionTestsFrame* testsFrame_ = nullptr;
    QTabBar* testInfoTabs_ = nullptr;
    QStackedWidget* testInfoPages_ = nullptr;
    QMenu* boardKindMenu_ = nullptr;
    QMenu* testMenu_ = nullptr;
    QMenu* testStageMenu_ = nullptr;
};

} // namespace ostrel
