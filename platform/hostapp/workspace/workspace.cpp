// libtressik.so: the host workspace with its output line and message panel.
// Everything written to them goes to the listener the host application set.
#include "api/host/workspace.h"

#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "platform/hostapp/workspace/workspace_listener.h"

namespace ostrel {

namespace {
IWorkspaceListener*& Listener() {
    static IWorkspaceListener* listener = nullptr;
    return listener;
}

class TMessagePanel : public TComObject<IMessagePanel> {
public:
    HResult AddMessage(const WideString& messageClass, const WideString& text,
                       const WideString& source, const WideString& document, const WideString&,
                       const WideString&, int32_t imageIndex, int32_t, int32_t, int32_t) override {
        return GuardCall([&] {
            if (IWorkspaceListener* listener = Listener()) {
                listener->OnMessage({messageClass.ToUtf8(), text.ToUtf8(), source.ToUtf8(),
                                     document.ToUtf8(), imageIndex});
            }
        });
    }
};

class TWorkspace : public TComObject<IWorkspace> {
public:
    TWorkspace() : panel_(new TMessagePanel) {}

    HResult OutputLine(const WideString& text, int32_t) override {
        return GuardCall([&] {
            if (IWorkspaceListener* listener = Listener()) {
                listener->OnOutputLine(text.ToUtf8());
            }
        });
    }
    HResult GetMessagePanel(IMessagePanel** panel) override {
        return GuardCall([&] {
            ClearOut(panel);
            *panel = ComPtr<IMessagePanel>(panel_).Detach();
        });
    }

private:
    ComPtr<IMessagePanel> panel_;
};
} // namespace

void SetWorkspaceListener(IWorkspaceListener* listener) {
    Listener() = listener;
}

} // namespace ostrel

extern "C" __attribute__((visibility("default"))) ostrel::HResult
GetWorkspace(ostrel::IWorkspace** workspace) {
    using namespace ostrel;
    return GuardCall([&] {
        ClearOut(workspace);
        // One workspace for the life of the process.
        static ComPtr<IWorkspace> instance(new TWorkspace);
        *workspace = ComPtr<IWorkspace>(instance).Detach();
    });
}
