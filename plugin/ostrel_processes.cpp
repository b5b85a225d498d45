/*
 * Wires the plug-in's processes into the command launcher. Configure runs locally and opens a
 * modal board information dialog. The three action processes and all four state queries are built
 * by Forward and ForwardState, which each bind one IOstrelCommands member pointer and call it on
 * the object the command context stands for. When the context yields no such object, the handlers
 * do nothing and leave the state as the launcher passed it.
 */
#include "plugin/ostrel_processes.h"

#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "plugin/command_launcher.h"
#include "plugin/host_references.h"
#include "plugin/ostrel_commands.h"
#include "production/ostrel.h"
#include "station/board_information_form.h"

#include <QWidget>
#include <QWindow>

namespace ostrel {

namespace {
// The IOstrelCommands behind the context, or none.
ComPtr<IOstrelCommands> CommandsOf(ICommandContext* context) {
    if (context == nullptr) {
        return {};
    }
    ComPtr<IUnknown> object;
    // A failed call and a successful call that yields no object are treated alike.
    if (Failed(context->GetContextObject(object.Out())) || !object) {
        return {};
    }
    // The handlers go on only when this pointer is non-empty.
    return object.As<IOstrelCommands>();
}

using TRunOperation = HResult (IOstrelCommands::*)(ICommandContext*, const WideString&);
using TStateOperation = HResult (IOstrelCommands::*)(ICommandContext*, const WideString&, int32_t*,
                                                     int32_t*, int32_t*, bool*, bool*);

// The member pointer is captured by value, so one factory serves all three actions; a failing
// HResult from the forwarded call goes through CheckStatus.
TRunHandler Forward(TRunOperation operation) {
    return [operation](ICommandContext* context, const WideString& parameters) {
        if (auto commands = CommandsOf(context)) {
            CheckStatus(((*commands).*operation)(context, parameters), "IOstrelCommands");
        }
    };
}

TStateHandler ForwardState(TStateOperation operation) {
    return
        [operation](ICommandContext* context, const WideString& parameters, TCommandState& state) {
            if (auto commands = CommandsOf(context)) {
                // The state fields are passed by address, so the commands object writes straight
                // into the launcher's TCommandState.
                CheckStatus(((*commands).*operation)(context, parameters, &state.Checked,
                                                     &state.ImageIndex, &state.Enabled,
                                                     &state.Hidden, &state.IsDefault),
                            "IOstrelCommands state");
            }
        };
}

// The dialog has no owner; the host's main window still stands above it as
// the owner of every plug-in window. It shares the production controller
// with the test station and is freed when it closes.
void RunConfigure(ICommandContext*, const WideString&) {
    TBoardInformationForm dialog(HostClient(), OstrelInstance(), /*owner=*/nullptr);
    auto* owner = static_cast<QWidget*>(OwnerWindow());
    // The transient parent comes from the owner widget's top-level window, because only a native
    // window can serve as a transient parent.
    if (QWindow* ownerWindow = owner ? owner->window()->windowHandle() : nullptr) {
        // winId() makes the dialog create its native window now; before that, windowHandle() is
        // null and could not take a transient parent.
        dialog.winId();
        dialog.windowHandle()->setTransientParent(ownerWindow);
    }
    // exec() blocks until the dialog closes, and the dialog lives on the stack, so it is destroyed
    // when this handler returns.
    dialog.exec();
}
} // namespace

void RegisterOstrelProcesses(TCommandLauncher& launcher) {
    launcher.Register(u"Configure", RunConfigure, ForwardState(&IOstrelCommands::ConfigureState));
    launcher.Register(u"BoardAction", Forward(&IOstrelCommands::BoardAction),
                      ForwardState(&IOstrelCommands::BoardActionState));
    launcher.Register(u"TestAction", Forward(&IOstrelCommands::TestAction),
                      ForwardState(&IOstrelCommands::TestActionState));
    launcher.Register(u"UserAction", Forward(&IOstrelCommands::UserAction),
                      ForwardState(&IOstrelCommands::UserActionState));
}

} // namespace ostrel
