// TBoardInformationForm: the modal dialog "Registered Board Information"
// that the "Configure" process opens. A reduced test station for looking at
// boards: it signs in and loads the production data, scans the boards on the
// host's board chain, shows their identity and registered data beside the
// test programme and results of the focused board, and downloads the focused
// test element's programming files. It records no results and registers no
// boards. It shares the production controller with the test station; the
// scanned boards and the production data stay there after it closes.
#pragma once

#include <QDialog>

// moc cannot parse the standard library's concepts that the interface
// headers bring in, and needs nothing from them.
#ifndef Q_MOC_RUN
#include "station/production_test_view.h"
#endif

class QLabel;
class QPushButton;

namespace ostrel {

class IClient;
class TOstrel;
class TPictureBox;
class TProductionBoardsFrame;
class TProductionTestsFrame;

class TBoardInformationForm : public QDialog, public IProductionTestView {
    Q_OBJECT
public:
    // Neither the host's client nor the controller is owned; both outlive
    // the dialog. A null client is a dialog without a host, never signed in.
    TBoardInformationForm(IClient* client, TOstrel& controller, QWidget* owner = nullptr);

    // The dialog's life is its owner's, not its references'.
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Shows the focused board's picture and builds its test programme;
    // without a focused board the tests grid is cleared.
    HResult RefreshTestProgram() override;
    // Refreshes the controls for the focused test element.
    HResult RefreshTestDetails() override;

    // Sets the status label from the sign-in state, the download labels and
    // " Download Now" from the focused element, then repaints what is
    // waiting to be painted.
    void RefreshControls();

    TProductionBoardsFrame* BoardsFrame() const { return boardsFrame_; }
    TProductionTestsFrame* TestsFrame() const { return testsFrame_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildBoardsPanel();
    QWidget* BuildTestsPanel();
    // Runs one step of the operator's; a failure it raises is shown, and the
    // controls are refreshed afterwards in either case. A step asked for
    // while another runs is not started.
    template <class Body> void RunStep(Body&& body);
    void ShowProgress(const QString& text);

    void OnShown();
    // Signs in when nobody is, then downloads the production data and tells
    // in the status label whether it came: "Ready" or "Failed to Download".
    // False when nobody could be signed in.
    bool LoadProductionData();
    void OnScanQuendles();
    void OnProgramDevice();

    IClient* client_;
    TOstrel& controller_;
    bool stepRunning_ = false;
    QLabel* connectionStatus_ = nullptr;
    QLabel* testsCaption_ = nullptr;
    QLabel* testSummary_ = nullptr;
    QLabel* downloadHard_ = nullptr;
    QLabel* downloadSoft_ = nullptr;
    QPushButton* scanQuendles_ = nullptr;
    QPushButton* programDevice_ = nullptr;
    QPushButton* close_ = nullptr;
    TPictureBox* boardImage_ = nullptr;
    TProductionBoardsFrame* boardsFrame_ = nullptr;
    TProductionTestsFrame* testsFrame_ = nullptr;
};

} // namespace ostrel
