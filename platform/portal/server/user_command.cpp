/*
 * Adds a portal account from the command line. The password is read from standard input and its
 * length is checked before the existing store is opened; the account is then added through the
 * session service. A refusal from the service becomes an error message and exit code 1.
 */
#include "common/services/console_services.h"
#include "platform/portal/server/server_commands.h"
#include "platform/portal/server/session_service.h"
#include "platform/portal/server/store_opening.h"

#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace ostrel {

namespace {

// One line from standard input without its line ending; typed characters are
// not shown when the input is a terminal.
std::string ReadPassword() {
    // The prompt and echo control apply only to a terminal, so a password can also be piped in
    // without a prompt.
    bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Clearing ECHO hides the typed characters; the saved settings are put back once the line
        // is read.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    std::getline(std::cin, password);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << std::endl;
    }
    // getline drops the newline but keeps a carriage return from CRLF input.
    while (!password.empty() && (password.back() == '\r' || password.back() == '\n')) {
        password.pop_back();
    }
    return password;
}

// Shorter passwords are refused for new accounts.
constexpr size_t kMinPasswordLength = 10;

} // namespace

int AddUserCommand(const TServerCommand& command) {
    std::string password = ReadPassword();
    // The length is in bytes; an empty read at end of input fails here, before any database is
    // opened.
    if (password.size() < kMinPasswordLength) {
        std::cerr << "epm-server: a password has at least " << kMinPasswordLength << " characters"
                  << std::endl;
        return 1;
    }
    std::unique_ptr<IPortalStore> store =
        OpenPortalStore(command.DatabasePath, TStoreOpening::Existing);
    TSystemClock clock;
    TSessionService sessions(*store, clock, command.SessionLifetime);
    try {
        sessions.AddAccount(command.UserName, password, command.Role);
    } catch (const ERequestRefused& refused) {
        std::cerr << "epm-server: " << refused.what() << std::endl;
        return 1;
    }
    std::cout << "epm-server: added " << command.UserName << " ("
              << (command.Role == TAccountRole::Editor ? "editor" : "operator") << ")" << std::endl;
    return 0;
}

} // namespace ostrel
