// epm-server: the portal's production-management service.
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/server_commands.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace ostrel;
    std::string error;
    std::optional<TServerCommand> command =
        ParseServerCommand(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!command) {
        std::cerr << "epm-server: " << error << "\n" << kServerUsage;
        return 2;
    }
    try {
        InitialiseSecrets();
        switch (command->Action) {
        case TServerCommand::TAction::InitDemo:
            return InitDemoCommand(*command);
        case TServerCommand::TAction::AddUser:
            return AddUserCommand(*command);
        case TServerCommand::TAction::Serve:
            return ServeCommand(*command);
        }
    } catch (const std::exception& failure) {
        std::cerr << "epm-server: " << failure.what() << std::endl;
    }
    return 1;
}
