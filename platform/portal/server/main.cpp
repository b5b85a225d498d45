// epm-server: the portal's production-management service.
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/server_commands.h"

int main(int argc, char** argv) {
    using namespace ostrel;
    return RunReportingFailures("epm-server", kServerUsage, [&] {
        TServerCommand command = ParseServerCommand(TArguments(argv + 1, argv + argc));
        InitialiseSecrets();
        switch (command.Action) {
        case TServerCommand::TAction::InitDemo:
            return InitDemoCommand(command);
        case TServerCommand::TAction::AddUser:
            return AddUserCommand(command);
        case TServerCommand::TAction::Serve:
            return ServeCommand(command);
        }
        return kExitFailure;
    });
}
