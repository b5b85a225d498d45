#include "platform/hostapp/host_commands.h"

#include "common/com/com_object.h"
#include "common/com/guard.h"
#include "platform/hostapp/server_modules.h"

namespace ostrel {

namespace {
class TCommandTarget : public TComObject<ICommandTarget> {
public:
    explicit TCommandTarget(std::function<void()> update) : update_(std::move(update)) {}
    HResult UpdateCommandStates() override {
        return GuardCall([&] { update_(); });
    }

private:
    std::function<void()> update_;
};

class TCommandContext : public TComObject<ICommandContext> {
public:
    explicit TCommandContext(ComPtr<IServerDocument> document) : document_(std::move(document)) {}
    HResult GetContextObject(IUnknown** object) override {
        return GuardCall([&] {
            ClearOut(object);
            if (document_) {
                *object = ComPtr<IUnknown>(document_.Get()).Detach();
            }
        });
    }

private:
    ComPtr<IServerDocument> document_;
};
} // namespace

ComPtr<ICommandTarget> MakeCommandTarget(std::function<void()> update) {
    return ComPtr<ICommandTarget>(new TCommandTarget(std::move(update)));
}

ComPtr<ICommandContext> MakeCommandContext(ComPtr<IServerDocument> document) {
    return ComPtr<ICommandContext>(new TCommandContext(std::move(document)));
}

TCommandStateView ProcessState(const TServerModules& modules, const std::string& process,
                               ICommandContext* context) {
    TCommandStateView view;
    size_t colon = process.find(':');
    ComPtr<IServerModule> module = modules.Find(process.substr(0, colon));
    ComPtr<ICommandLauncher> launcher;
    if (!module || Failed(module->GetCommandLauncher(launcher.Out())) || !launcher) {
        return view;
    }
    int32_t checked = -1;
    int32_t imageIndex = 0;
    int32_t enabled = -1;
    bool hidden = false;
    bool isDefault = false;
    if (Failed(launcher->GetCommandState(WideString::FromUtf8(process.substr(colon + 1)),
                                         WideString(), context, &checked, &imageIndex, &enabled,
                                         &hidden, &isDefault))) {
        return view;
    }
    view.Enabled = enabled != 0;
    view.Checkable = checked == 0 || checked == 1;
    view.Checked = checked == 1;
    view.Hidden = hidden;
    return view;
}

} // namespace ostrel
