// TCommandLauncher: the module's named processes, each with a run handler
// and a state handler. Names are kept sorted and compared without regard to
// case; registering a name again is ignored. Not reference-counted: the
// module owns it and hands the host its ICommandLauncher (Interface()).
#pragma once

#include "api/host/command_launcher.h"
#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

// The five state values, preset as an unregistered process leaves them.
struct TCommandState {
    int32_t Checked = -1;
    int32_t ImageIndex = 0;
    int32_t Enabled = -1;
    bool Hidden = false;
    bool IsDefault = false;
    friend bool operator==(const TCommandState&, const TCommandState&) = default;
};

using TRunHandler = std::function<void(ICommandContext* context, const WideString& parameters)>;
using TStateHandler = std::function<void(ICommandContext* context, const WideString& parameters,
                                         TCommandState& state)>;

class TCommandLauncher {
public:
    explicit TCommandLauncher(WideString moduleName);

    const WideString& ModuleName() const { return moduleName_; }
    void Register(const WideString& processName, TRunHandler run, TStateHandler state);
    // Sorted, as registered.
    std::vector<WideString> ProcessNames() const;

    // Runs a registered process (a "Server:" prefix is ignored) and asks the
    // host to update its command states; false for an unregistered name.
    bool Launch(const WideString& processName, const WideString& parameters,
                ICommandContext* context) const;
    // The preset values, changed by the process's state handler if the name
    // is registered.
    TCommandState State(const WideString& processName, const WideString& parameters,
                        ICommandContext* context) const;

    // The launcher's interface for the host; it keeps owner alive.
    ComPtr<ICommandLauncher> Interface(IUnknown* owner);

private:
    struct TEntry {
        WideString Name;
        TRunHandler Run;
        TStateHandler State;
    };
    const TEntry* Find(const WideString& processName) const;

    WideString moduleName_;
    std::vector<TEntry> entries_;
};

} // namespace ostrel
