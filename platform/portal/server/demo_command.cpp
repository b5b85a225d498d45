#include "common/services/console_services.h"
#include "platform/portal/server/demo_factory.h"
#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/secrets.h"
#include "platform/portal/server/server_commands.h"
#include "platform/portal/server/session_service.h"
#include "platform/portal/server/store_opening.h"

#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace {

// Writes text to a new file that only its owner can read and write; an
// existing file is refused rather than overwritten.
void WritePrivateFile(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path + " (does it exist already?)");
    }
    bool written = fchmod(fd, 0600) == 0 &&
                   write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                   fsync(fd) == 0;
    close(fd);
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace

int InitDemoCommand(const TServerCommand& command) {
    std::string passwordsPath =
        command.PasswordsPath.empty() ? command.DatabasePath + ".passwords" : command.PasswordsPath;
    struct TDemoAccount {
        const char* Name;
        TAccountRole Role;
        std::string Password;
    };
    TDemoAccount accounts[] = {{"operator", TAccountRole::Operator, NewPassword(16)},
                               {"editor", TAccountRole::Editor, NewPassword(16)}};
    std::string listing;
    for (const auto& account : accounts) {
        listing += std::string(account.Name) + " " +
                   (account.Role == TAccountRole::Editor ? "editor" : "operator") + " " +
                   account.Password + "\n";
    }
    // Refused before anything is written: passwords kept for a database
    // that is not made would match no account. A PostgreSQL database is
    // checked (and its schema created) by opening it.
    std::unique_ptr<IPortalStore> store;
    if (IsPostgresUri(command.DatabasePath)) {
        store = OpenPortalStore(command.DatabasePath, TStoreOpening::CreateNew);
    } else if (std::filesystem::exists(std::filesystem::symlink_status(command.DatabasePath))) {
        throw std::runtime_error("the database " + command.DatabasePath + " exists already");
    }
    // The password file before the accounts: without it the passwords would
    // be lost.
    WritePrivateFile(passwordsPath, listing);
    if (!store) {
        store = OpenPortalStore(command.DatabasePath, TStoreOpening::CreateNew);
    }
    TSystemClock clock;
    TSessionService sessions(*store, clock, command.SessionLifetime);
    for (const auto& account : accounts) {
        sessions.AddAccount(account.Name, account.Password, account.Role);
    }
    CreateDemoFactory(*store, *store->FindAccount("editor"), clock.Now());

    std::cout << "epm-server: demonstration factory created in " << command.DatabasePath << "\n"
              << "Accounts (user role password), shown once and kept in " << passwordsPath
              << " (readable by you only):\n"
              << listing << std::flush;
    return 0;
}

} // namespace ostrel
