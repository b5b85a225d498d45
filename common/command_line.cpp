#include "common/command_line.h"

#include <charconv>
#include <iostream>

namespace ostrel {

namespace {
void PrintUsage(std::ostream& out, std::string_view heading, std::span<const TCommand> commands) {
    out << heading << "commands:\n";
    for (const TCommand& command : commands) {
        out << "  " << command.Name;
        if (*command.Summary != '\0') {
            out << "\t" << command.Summary;
        }
        out << "\n";
    }
}
} // namespace

bool IsHelp(const TArguments& args) {
    return !args.empty() && (args[0] == "--help" || args[0] == "-h");
}

const std::string& TakeValue(const TArguments& args, size_t& index) {
    if (index + 1 >= args.size()) {
        throw EUsageError(args[index] + " needs a value");
    }
    return args[++index];
}

std::optional<int64_t> TryParseNumber(std::string_view text, int64_t minimum, int64_t maximum,
                                      int base) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

int64_t ParseNumber(const std::string& text, const std::string& what, int64_t minimum,
                    int64_t maximum, int base) {
    std::optional<int64_t> value = TryParseNumber(text, minimum, maximum, base);
    if (!value) {
        throw EUsageError(what + " must be a whole number from " + std::to_string(minimum) +
                          " to " + std::to_string(maximum) + (base == 16 ? " in hexadecimal" : ""));
    }
    return *value;
}

int RunReportingFailures(std::string_view program, std::string_view usage,
                         const std::function<int()>& body) {
    try {
        return body();
    } catch (const EUsageError& error) {
        std::cerr << program << ": " << error.what() << "\n" << usage;
        return kExitUsage;
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << "\n";
        return kExitFailure;
    }
}

int RunCommands(std::string_view program, std::string_view heading,
                std::span<const TCommand> commands, const TArguments& args) {
    if (args.empty() || IsHelp(args)) {
        PrintUsage(args.empty() ? std::cerr : std::cout, heading, commands);
        return args.empty() ? kExitUsage : kExitOk;
    }
    for (const TCommand& command : commands) {
        if (args[0] != command.Name) {
            continue;
        }
        TArguments rest(args.begin() + 1, args.end());
        const char* usage = command.Usage != nullptr ? command.Usage : "";
        if (command.Usage != nullptr && IsHelp(rest)) {
            std::cout << usage;
            return kExitOk;
        }
        return RunReportingFailures(std::string(program) + " " + command.Name, usage,
                                    [&] { return command.Run(rest); });
    }
    std::cerr << program << ": unknown command '" << args[0] << "'\n";
    PrintUsage(std::cerr, heading, commands);
    return kExitUsage;
}

} // namespace ostrel
