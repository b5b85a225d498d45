/*
 * Keeps the module's processes in a vector sorted by case-insensitive ASCII order and finds them
 * by binary search on the name after its last colon. Launch runs a process's run handler and then
 * asks the host, if there is a client, to refresh its command states. State starts from the preset
 * TCommandState and lets the handler change it. TLauncherInterface gives the host a COM interface
 * over a launcher, runs each call through GuardCall, and holds the owner.
 */
#include "plugin/command_launcher.h"

#include "common/ascii_text.h"
#include "common/com/com_object.h"
#include "common/com/guard.h"
#include "plugin/host_references.h"

#include <algorithm>

namespace ostrel {

namespace {
// Drops everything up to and including the last colon: "Server:Export" gives "Export", "a:b:c"
// gives "c", and a name without a colon is kept whole.
std::u16string_view BareName(const WideString& processName) {
    std::u16string_view name = processName.View();
    size_t colon = name.rfind(u':');
    return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// Nothing is asked without a host client, or when the client returns no command target. Each
// returned status is passed to CheckStatus.
void UpdateHostCommandStates() {
    IClient* client = HostClient();
    if (client == nullptr) {
        return;
    }
    ComPtr<ICommandTarget> target;
    CheckStatus(client->GetCommandTarget(target.Out()), "command target");
    if (target) {
        CheckStatus(target->UpdateCommandStates(), "update command states");
    }
}

class TLauncherInterface : public TComObject<ICommandLauncher> {
public:
    TLauncherInterface(TCommandLauncher& launcher, IUnknown* owner)
        : launcher_(launcher), owner_(owner) {}

    HResult LaunchCommand(const WideString& processName, const WideString& parameters, int32_t,
                          ICommandContext* context) override {
        // An unregistered name runs nothing.
        return GuardCall([&] { launcher_.Launch(processName, parameters, context); });
    }

    HResult GetCommandState(const WideString& processName, const WideString& parameters,
                            ICommandContext* context, int32_t* checked, int32_t* imageIndex,
                            int32_t* enabled, bool* hidden, bool* isDefault) override {
        return GuardCall([&] {
            // All five pointers pass RequirePointer before the first write.
            RequirePointer(checked);
            RequirePointer(imageIndex);
            RequirePointer(enabled);
            RequirePointer(hidden);
            RequirePointer(isDefault);
            // The presets are written before the handler runs, so if State throws, the host's
            // out-values hold the presets rather than whatever they held before.
            TCommandState preset;
            *checked = preset.Checked;
            *imageIndex = preset.ImageIndex;
            *enabled = preset.Enabled;
            *hidden = preset.Hidden;
            *isDefault = preset.IsDefault;
            TCommandState state = launcher_.State(processName, parameters, context);
            *checked = state.Checked;
            *imageIndex = state.ImageIndex;
            *enabled = state.Enabled;
            *hidden = state.Hidden;
            *isDefault = state.IsDefault;
        });
    }

private:
    TCommandLauncher& launcher_;
    // Holding the owner keeps it alive while the host holds this interface. launcher_ is a plain
    // reference, so the launcher must outlive the interface.
    ComPtr<IUnknown> owner_;
};
} // namespace

TCommandLauncher::TCommandLauncher(WideString moduleName) : moduleName_(std::move(moduleName)) {}

void TCommandLauncher::Register(const WideString& processName, TRunHandler run,
                                TStateHandler state) {
    // This uses the same case-insensitive order as Find, so entries_ stays sorted. A name equal to
    // an existing one apart from case, such as "export" after "Export", is dropped and the first
    // handlers stay.
    auto at = std::lower_bound(entries_.begin(), entries_.end(), processName,
                               [](const TEntry& entry, const WideString& name) {
                                   return CompareAsciiText(entry.Name.View(), name.View()) < 0;
                               });
    if (at != entries_.end() && SameAsciiText(at->Name.View(), processName.View())) {
        return;
    }
    entries_.insert(at, TEntry{processName, std::move(run), std::move(state)});
}

std::vector<WideString> TCommandLauncher::ProcessNames() const {
    std::vector<WideString> names;
    for (const TEntry& entry : entries_) {
        names.push_back(entry.Name);
    }
    return names;
}

const TCommandLauncher::TEntry* TCommandLauncher::Find(const WideString& processName) const {
    // The search uses the bare name, so "Server:Export" finds an entry registered as "Export". The
    // returned pointer stays valid only until the next Register, which may reallocate entries_.
    std::u16string_view name = BareName(processName);
    auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                               [](const TEntry& entry, std::u16string_view wanted) {
                                   return CompareAsciiText(entry.Name.View(), wanted) < 0;
                               });
    return at != entries_.end() && SameAsciiText(at->Name.View(), name) ? &*at : nullptr;
}

bool TCommandLauncher::Launch(const WideString& processName, const WideString& parameters,
                              ICommandContext* context) const {
    const TEntry* entry = Find(processName);
    if (entry == nullptr) {
        return false;
    }
    entry->Run(context, parameters);
    // The refresh comes after the run, so the host reads states as the run left them. If the run
    // handler throws, no refresh is asked.
    UpdateHostCommandStates();
    return true;
}

TCommandState TCommandLauncher::State(const WideString& processName, const WideString& parameters,
                                      ICommandContext* context) const {
    TCommandState state;
    // An unregistered name returns the preset state unchanged.
    if (const TEntry* entry = Find(processName)) {
        entry->State(context, parameters, state);
    }
    return state;
}

ComPtr<ICommandLauncher> TCommandLauncher::Interface(IUnknown* owner) {
    // Each call creates a separate interface object over the same launcher.
    return ComPtr<ICommandLauncher>(new TLauncherInterface(*this, owner));
}

} // namespace ostrel
