#include "platform/portal/server/command_line.h"

#include <charconv>

namespace ostrel {

const char* const kServerUsage =
    "usage: epm-server --db FILE [--listen HOST:PORT] [--session-hours HOURS]\n"
    "       epm-server --db FILE --init-demo [--passwords-file FILE]\n"
    "       epm-server --db FILE user add NAME --role operator|editor\n"
    "  (user add reads the password from standard input)\n";

namespace {

bool ParseNumber(const std::string& text, int low, int high, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low &&
           value <= high;
}

bool ParseListen(const std::string& text, TServerCommand& command) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    command.ListenHost = text.substr(0, colon);
    return ParseNumber(text.substr(colon + 1), 0, 65535, command.ListenPort);
}

} // namespace

std::optional<TServerCommand> ParseServerCommand(const std::vector<std::string>& arguments,
                                                 std::string& error) {
    TServerCommand command;
    bool initDemo = false;
    std::vector<std::string> words;
    std::optional<std::string> role;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= arguments.size()) {
                error = argument + " needs a value";
                return nullptr;
            }
            return &arguments[++i];
        };
        const std::string* given = nullptr;
        if (argument == "--init-demo") {
            initDemo = true;
        } else if (argument == "--db" || argument == "--listen" || argument == "--session-hours" ||
                   argument == "--passwords-file" || argument == "--role") {
            if ((given = value()) == nullptr) {
                return std::nullopt;
            }
            int hours = 0;
            if (argument == "--db") {
                command.DatabasePath = *given;
            } else if (argument == "--listen" && !ParseListen(*given, command)) {
                error = "--listen takes HOST:PORT, got " + *given;
                return std::nullopt;
            } else if (argument == "--session-hours") {
                if (!ParseNumber(*given, 1, 24 * 366, hours)) {
                    error = "--session-hours takes a number of hours, got " + *given;
                    return std::nullopt;
                }
                command.SessionLifetime = std::chrono::hours(hours);
            } else if (argument == "--passwords-file") {
                command.PasswordsPath = *given;
            } else if (argument == "--role") {
                role = *given;
            }
        } else if (argument.starts_with("--")) {
            error = "unknown option " + argument;
            return std::nullopt;
        } else {
            words.push_back(argument);
        }
    }
    if (command.DatabasePath.empty()) {
        error = "--db FILE is required";
        return std::nullopt;
    }
    if (!words.empty()) {
        if (words.size() != 3 || words[0] != "user" || words[1] != "add" || initDemo) {
            error = "unknown command";
            return std::nullopt;
        }
        if (role != "operator" && role != "editor") {
            error = "user add needs --role operator or --role editor";
            return std::nullopt;
        }
        command.Action = TServerCommand::TAction::AddUser;
        command.UserName = words[2];
        command.Role = *role == "editor" ? TAccountRole::Editor : TAccountRole::Operator;
        return command;
    }
    if (role) {
        error = "--role belongs to user add";
        return std::nullopt;
    }
    if (initDemo) {
        command.Action = TServerCommand::TAction::InitDemo;
    }
    return command;
}

} // namespace ostrel
