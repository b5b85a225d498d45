#include "platform/portal/server/command_line.h"

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/store_opening.h"

#include <optional>
#include <vector>

namespace ostrel {

const char* const kServerUsage =
    "usage: epm-server --db DATABASE [--listen HOST:PORT] [--session-hours HOURS]\n"
    "       epm-server --db DATABASE --init-demo [--passwords-file FILE]\n"
    "       epm-server --db DATABASE user add NAME --role operator|editor\n"
    "  DATABASE is an SQLite file, or a postgresql:// URI without a password\n"
    "  (libpq reads it from ~/.pgpass or PGPASSFILE); --init-demo on a URI\n"
    "  needs --passwords-file. user add reads the password from standard input\n";

namespace {

int ParseHours(const std::string& text) {
    std::optional<int64_t> hours = TryParseNumber(text, 1, 24 * 366);
    if (!hours) {
        throw EUsageError("--session-hours takes a number of hours, got " + text);
    }
    return static_cast<int>(*hours);
}

void ParseListen(const std::string& text, TServerCommand& command) {
    size_t colon = text.rfind(':');
    std::optional<int64_t> port;
    if (colon != std::string::npos && colon != 0) {
        port = TryParseNumber(std::string_view(text).substr(colon + 1), 0, 65535);
    }
    if (!port) {
        throw EUsageError("--listen takes HOST:PORT, got " + text);
    }
    command.ListenHost = text.substr(0, colon);
    command.ListenPort = static_cast<int>(*port);
}

} // namespace

TServerCommand ParseServerCommand(const TArguments& arguments) {
    TServerCommand command;
    bool initDemo = false;
    std::vector<std::string> words;
    std::optional<std::string> role;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--init-demo") {
            initDemo = true;
        } else if (argument == "--db") {
            command.DatabasePath = TakeValue(arguments, i);
        } else if (argument == "--listen") {
            ParseListen(TakeValue(arguments, i), command);
        } else if (argument == "--session-hours") {
            command.SessionLifetime = std::chrono::hours(ParseHours(TakeValue(arguments, i)));
        } else if (argument == "--passwords-file") {
            command.PasswordsPath = TakeValue(arguments, i);
        } else if (argument == "--role") {
            role = TakeValue(arguments, i);
        } else if (argument.starts_with("--")) {
            throw EUsageError("unknown option " + argument);
        } else {
            words.push_back(argument);
        }
    }
    if (command.DatabasePath.empty()) {
        throw EUsageError("--db DATABASE is required");
    }
    if (std::string problem = DatabaseArgumentProblem(command.DatabasePath); !problem.empty()) {
        throw EUsageError(problem);
    }
    if (!words.empty()) {
        if (words.size() != 3 || words[0] != "user" || words[1] != "add" || initDemo) {
            throw EUsageError("unknown command");
        }
        if (role != "operator" && role != "editor") {
            throw EUsageError("user add needs --role operator or --role editor");
        }
        command.Action = TServerCommand::TAction::AddUser;
        command.UserName = words[2];
        command.Role = *role == "editor" ? TAccountRole::Editor : TAccountRole::Operator;
        return command;
    }
    if (role) {
        throw EUsageError("--role belongs to user add");
    }
    if (initDemo) {
        if (command.PasswordsPath.empty() && IsPostgresUri(command.DatabasePath)) {
            throw EUsageError("--init-demo on a PostgreSQL database needs --passwords-file FILE");
        }
        command.Action = TServerCommand::TAction::InitDemo;
    }
    return command;
}

} // namespace ostrel
