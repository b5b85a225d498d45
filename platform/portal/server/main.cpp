// epm-server: the portal's production-management service.
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/server_commands.h"

#include <iostream>

// Runs epm-server. A help request prints the usage text and exits. Otherwise the arguments are
// parsed, the secrets initialised and the chosen action run inside RunReportingFailures, whose
// result becomes the exit code.
int main(int argc, char** argv) {
    using namespace ostrel;
    const TArguments args(argv + 1, argv + argc);
    if (IsHelp(args)) {
        std::cout << kServerUsage;
        return kExitOk;
    }
    return RunReportingFailures("epm-server", kServerUsage, [&] {
        TServerCommand command = ParseServerCommand(args);
        InitialiseSecrets();
        switch (command.Action) {
        case TServerCommand::TAction::InitDemo:
            return InitDemoCommand(command);
        case TServerCommand::TAction::AddUser:
            return AddUserCommand(command);
        case TServerCommand::TAction::Serve:
            return ServeCommand(command);
        }
        // Reached only for an action value that none of the cases name.
        return kExitFailure;
    });
}
