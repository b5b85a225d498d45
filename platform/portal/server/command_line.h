// The epm-server command line.
#pragma once

#include "common/command_line.h"
#include "platform/portal/server/portal_store.h"

#include <chrono>
#include <string>

namespace ostrel {

struct TServerCommand {
    enum class TAction { Serve, InitDemo, AddUser };
    TAction Action = TAction::Serve;
    std::string DatabasePath;
    // Serve: the address to listen on; port 0 picks a free one.
    std::string ListenHost = "127.0.0.1";
    int ListenPort = 8750;
    std::chrono::minutes SessionLifetime{12 * 60};
    // InitDemo: where the generated passwords are written; empty for the
    // database path followed by ".passwords".
    std::string PasswordsPath;
    // AddUser.
    std::string UserName;
    TAccountRole Role = TAccountRole::Operator;
};

// The command; EUsageError saying what is wrong otherwise.
TServerCommand ParseServerCommand(const TArguments& arguments);

extern const char* const kServerUsage;

} // namespace ostrel
