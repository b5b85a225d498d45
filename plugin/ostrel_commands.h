// IOstrelCommands: the command interface that the object behind a host
// context may implement; the board, test and user processes and the state
// queries of all four processes are forwarded to it. No class of the plug-in
// implements it.
#pragma once

#include "api/host/command_launcher.h"

#include <cstdint>

namespace ostrel {

class IOstrelCommands : public IUnknown {
public:
    static constexpr Guid IID = "{66CA61D6-B15E-41AA-BF28-51CC9E4824BF}"_guid;

    // Not called by the plug-in.
    virtual HResult Initialize() = 0;
    virtual HResult BoardAction(ICommandContext* context, const WideString& parameters) = 0;
    virtual HResult TestAction(ICommandContext* context, const WideString& parameters) = 0;
    virtual HResult UserAction(ICommandContext* context, const WideString& parameters) = 0;
    virtual HResult ConfigureState(ICommandContext* context, const WideString& parameters,
                                   int32_t* checked, int32_t* imageIndex, int32_t* enabled,
                                   bool* hidden, bool* isDefault) = 0;
    virtual HResult BoardActionState(ICommandContext* context, const WideString& parameters,
                                     int32_t* checked, int32_t* imageIndex, int32_t* enabled,
                                     bool* hidden, bool* isDefault) = 0;
    virtual HResult TestActionState(ICommandContext* context, const WideString& parameters,
                                    int32_t* checked, int32_t* imageIndex, int32_t* enabled,
                                    bool* hidden, bool* isDefault) = 0;
    virtual HResult UserActionState(ICommandContext* context, const WideString& parameters,
                                    int32_t* checked, int32_t* imageIndex, int32_t* enabled,
                                    bool* hidden, bool* isDefault) = 0;
};

} // namespace ostrel
