#include "station/production_test_form.h"

#include "api/host/client.h"
#include "api/host/notification.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "production/ostrel.h"
#include "station/banded_tree_grid.h"
#include "station/form_widgets.h"
#include "station/picture_box.h"
#include "station/production_boards_frame.h"
#include "station/production_tests_frame.h"
#include "station/station_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <cstdlib>
#include <random>

namespace ostrel {

namespace {
constexpr int kLeftColumnWidth = 327;

// The sign-in state as the host's portal connection reports it; empty
// user name when nobody is signed in or there is no host.
std::pair<bool, std::string> SignInState(IClient* client) {
    ComPtr<IHostPortal> portal;
    if (client == nullptr || Failed(client->GetPortalConnection(portal.Out())) || !portal) {
        return {false, {}};
    }
    bool signedIn = false;
    WideString user;
    if (Failed(portal->GetSignedIn(&signedIn)) || !signedIn || Failed(portal->GetUserName(&user))) {
        return {false, {}};
    }
    return {true, user.ToUtf8()};
}

template <class ICode> bool CodeOf(INotification* notification, int32_t& code) {
    ComPtr<ICode> coded;
    notification->QueryInterface(ICode::IID, coded.OutVoid());
    return coded && Succeeded(coded->GetCode(&code));
}
} // namespace

TProductionTestForm::TProductionTestForm(IClient* client, TOstrel& controller,
                                         IServerDocument* document, QWidget* owner)
    : QWidget(owner), client_(client), controller_(controller), document_(document) {
    setObjectName("TProductionTestForm");
    setWindowTitle("EPM Test Station");
    resize(1482, 1028);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("Splitter_Main");
    splitter->addWidget(BuildLeftColumn());
    splitter->addWidget(BuildRightPart());
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({kLeftColumnWidth, width() - kLeftColumnWidth});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(splitter);
}

TProductionTestForm::~TProductionTestForm() = default;

void TProductionTestForm::ReceiveNotification(INotification* notification) {
    if (notification == nullptr) {
        return;
    }
    int32_t code = 0;
    if (CodeOf<ISystemNotification>(notification, code)) {
        if (code == kSystemRandomReseed) {
            std::srand(std::random_device{}());
        }
        return;
    }
    if (CodeOf<IPortalNotification>(notification, code)) {
        if (code == kPortalSignedIn) {
            ShowConnectionStatus();
        } else if (code == kPortalSignedOut) {
            ShowConnectionStatus();
            ClearAfterSignOut();
        }
    }
}

HResult TProductionTestForm::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid != IUnknown::IID && iid != IProductionTestView::IID) {
        return E_NOINTERFACE;
    }
    *object = static_cast<IProductionTestView*>(this);
    return S_OK;
}

HResult TProductionTestForm::RefreshTestProgram() {
    return GuardCall([this] {
        ComPtr<IEPM_Board> board = boardsFrame_->FocusedBoard();
        if (!board) {
            testsFrame_->Clear();
            return;
        }
        TColor color;
        std::string text;
        TTestCounters counters;
        controller_.UpdateTestProgram(*testsFrame_->MainGrid(), board.Get(), /*flag=*/true, color,
                                      text, counters, boardsFrame_->FocusedBoardKind().Get());
        testsFrame_->MainGrid()->setFocus();
    });
}

HResult TProductionTestForm::RefreshTestDetails() {
    return GuardCall([this] {
        ComPtr<IEPM_Test> test = testsFrame_->FocusedTest();
        if (!test) {
            instructionsGrid_->Clear();
            equipmentGrid_->Clear();
            return;
        }
        controller_.FillInstructions(*instructionsGrid_, test.Get());
        controller_.FillEquipment(*equipmentGrid_, test.Get());
    });
}

void TProductionTestForm::ShowConnectionStatus() {
    auto [signedIn, user] = SignInState(client_);
    if (signedIn) {
        connectionStatus_->setText("Signed in as " + QString::fromStdString(user));
        SetTextColor(connectionStatus_, kStationGreen);
    } else {
        connectionStatus_->setText("Not signed in");
        SetTextColor(connectionStatus_, kStationGrey);
    }
}

void TProductionTestForm::ClearAfterSignOut() {
    for (TBandedTreeGrid* grid : {boardKindsGrid_, batchesGrid_, instructionsGrid_, equipmentGrid_,
                                  boardsFrame_->MainGrid(), testsFrame_->MainGrid()}) {
        grid->Clear();
    }
    boardImage_->ClearPicture();
}

} // namespace ostrel
