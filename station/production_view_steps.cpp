#include "station/production_view_steps.h"

#include "api/host/client.h"
#include "board_control/test_element_manager.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/form_widgets.h"
#include "station/picture_box.h"
#include "station/production_tests_frame.h"
#include "station/qt_text.h"
#include "station/station_colors.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace ostrel {

namespace {
ComPtr<IHostPortal> PortalConnection(IClient* client) {
    ComPtr<IHostPortal> portal;
    if (client == nullptr || Failed(client->GetPortalConnection(portal.Out()))) {
        return {};
    }
    return portal;
}

// One download label: the file and its device, the file alone when the
// device is missing, or the file the server holds no attachment for.
template <class HasDevice>
void DescribeDownload(QLabel& label, IEPM_TestElement* element, bool hasAttachment,
                      HasDevice&& hasDevice, HResult (IEPM_TestElement::*file)(WideString*),
                      HResult (IEPM_TestElement::*device)(WideString*)) {
    QString fileName = Q(Text(element, file));
    if (!hasAttachment) {
        label.setText("No attachment for download file: " + fileName);
    } else if (hasDevice()) {
        label.setText("Download " + fileName + " To " + Q(Text(element, device)));
    } else {
        label.setText(fileName + " (No Valid Device)");
    }
}
} // namespace

TSignInState SignInState(IClient* client) {
    ComPtr<IHostPortal> portal = PortalConnection(client);
    bool signedIn = false;
    WideString user;
    if (!portal || Failed(portal->GetSignedIn(&signedIn)) || !signedIn ||
        Failed(portal->GetUserName(&user))) {
        return {};
    }
    return {true, user.ToUtf8()};
}

bool ShowSignInState(IClient* client, QLabel& status) {
    TSignInState state = SignInState(client);
    if (state.SignedIn) {
        status.setText("Signed in as " + QString::fromStdString(state.User));
        SetTextColor(&status, kStationGreen);
    } else {
        status.setText("Not signed in");
        SetTextColor(&status, kStationGrey);
    }
    return state.SignedIn;
}

void ShowProgress(QLabel& status, const QString& text) {
    status.setText(text);
    status.repaint();
}

void PaintPending() {
    // Labels whose texts grew are laid out anew before they are painted.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

bool SignInIfNeeded(IClient* client, QLabel& status, const std::function<void()>& refresh) {
    ComPtr<IHostPortal> portal = PortalConnection(client);
    if (!SignInState(client).SignedIn && portal) {
        ShowProgress(status, "Signing In...");
        CheckStatus(portal->SignIn(1, 0, 0), "SignIn");
        refresh();
    }
    return SignInState(client).SignedIn;
}

bool ReadScannedBoards(TOstrel& controller, TBandedTreeGrid& boards, QLabel& status) {
    ShowProgress(status, "Reading from Quendle...");
    if (!controller.ReadBoardChain()) {
        return false;
    }
    {
        TGridUpdate hold(boards);
        controller.FillScannedBoardsGrid(boards);
    }
    ShowProgress(status, "Retrieving Board Details from Server...");
    // Without a signed-in operator the server is not asked, and the
    // controller still holds the registered boards of an earlier scan: they
    // must not show as the server's word about these boards.
    if (controller.LoadRegisteredBoards()) {
        controller.MergeRegisteredBoards(boards);
    }
    return true;
}

void ShowPicture(TOstrel& controller, const WideString& name, TPictureBox& picture) {
    QString path = QString::fromStdString(controller.GetAttachmentFile(name));
    QImage image;
    if (!path.isEmpty() && QFileInfo::exists(path) && image.load(path)) {
        picture.SetPicture(image);
    } else {
        picture.ClearPicture();
    }
}

void BuildProgramme(TOstrel& controller, TProductionTestsFrame& tests, IEPM_BoardKind* kind,
                    IEPM_Board* board, QLabel& summary) {
    TColor color;
    std::string text;
    TTestCounters counters;
    if (controller.UpdateTestProgram(*tests.MainGrid(), board, /*flag=*/true, color, text, counters,
                                     kind)) {
        summary.setText(QString::fromStdString(text));
        SetTextColor(&summary, QColor(color.Red, color.Green, color.Blue));
    }
    tests.MainGrid()->setFocus();
}

void ShowDownloadFiles(TOstrel& controller, TProductionTestsFrame& tests, QLabel& hard,
                       QLabel& soft, QPushButton& download) {
    ComPtr<IEPM_TestElement> element = tests.FocusedTestElement();
    if (!element) {
        return;
    }
    // The labels need no 1-Wire manager: none is made, so that a focused
    // 1-Wire element does not scan the adapter at every refresh.
    TTestElementManager manager(element.Get(), controller, nullptr);
    if (manager.IsHardDeviceNamed()) {
        DescribeDownload(
            hard, element.Get(), static_cast<bool>(manager.GetHardAttachment()),
            [&] { return manager.HasHardDevice(); }, &IEPM_TestElement::GetDownloadFilename_Hard,
            &IEPM_TestElement::GetDownloadDevice_Hard);
    }
    if (manager.IsSoftDeviceNamed()) {
        DescribeDownload(
            soft, element.Get(), static_cast<bool>(manager.GetSoftAttachment()),
            [&] { return manager.HasSoftDevice(); }, &IEPM_TestElement::GetDownloadFilename_Soft,
            &IEPM_TestElement::GetDownloadDevice_Soft);
    }
    download.setEnabled(manager.CanDownload());
}

void DownloadFocusedElement(TOstrel& controller, TProductionTestsFrame& tests, QLabel& status) {
    ComPtr<IEPM_TestElement> element = tests.FocusedTestElement();
    if (!element) {
        return;
    }
    TTestElementManager manager(element.Get(), controller);
    ShowProgress(status, "Loading Programming Files...");
    manager.Download();
}

} // namespace ostrel
