// TProductionTestForm: the test station, the view of the production-test
// document ("EPM Test Station"). It holds the layout of the station with its
// controls, grids and the boards and tests frames, and takes the host
// notifications the document passes on. The plug-in hands it the host's
// client, the production controller and the document it belongs to. Its
// frames tell it through IProductionTestView when their focus changes.
#pragma once

#include <QWidget>

// moc cannot parse the standard library's concepts that the interface
// headers bring in, and needs nothing from them.
#ifndef Q_MOC_RUN
#include "station/production_test_view.h"
#endif

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace ostrel {

class IClient;
class INotification;
class IServerDocument;
class TBandedTreeGrid;
class TOstrel;
class TPictureBox;
class TProductionBoardsFrame;
class TProductionTestsFrame;
class TRecordFlowPicture;

class TProductionTestForm : public QWidget, public IProductionTestView {
    Q_OBJECT
public:
    // No reference is taken: the plug-in keeps the three while the form is
    // in use. A null client is a station without a host.
    TProductionTestForm(IClient* client, TOstrel& controller, IServerDocument* document,
                        QWidget* owner = nullptr);
    ~TProductionTestForm() override;

    IClient* Client() const { return client_; }
    TOstrel& Controller() const { return controller_; }
    IServerDocument* Document() const { return document_; }

    // A code-6 system notification reseeds the random number generator;
    // portal notifications show the sign-in state, and signing out also
    // clears the grids and the board picture.
    void ReceiveNotification(INotification* notification);

    // The form's life is its owner's, not its references'.
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Builds the focused board's test programme; without a focused board
    // the tests grid is cleared.
    HResult RefreshTestProgram() override;
    // Shows the focused test's instructions and equipment; without a
    // focused test both grids are cleared.
    HResult RefreshTestDetails() override;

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

    IClient* client_;
    TOstrel& controller_;
    IServerDocument* document_;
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
