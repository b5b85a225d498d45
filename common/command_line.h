// The scaffolding of the project's command-line programs (epm-server,
// ostrel-tool, onewire-sim): exit statuses, usage errors, options with a
// value, whole numbers within a range, and running one of several commands
// with its failures reported the same way everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

using TArguments = std::vector<std::string>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the input was read but is wrong, or the work failed
inline constexpr int kExitUsage = 2;   // bad arguments

// Bad arguments: the program prints the text and its usage.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first argument asks for help: "--help" or "-h".
bool IsHelp(const TArguments& args);

// The value after the option at args[index], which index then names;
// EUsageError "OPTION needs a value" when there is none.
const std::string& TakeValue(const TArguments& args, size_t& index);

// The whole number the text spells in the given base when it lies within
// [minimum, maximum]; nothing for anything else (blanks, a sign alone,
// trailing characters, too many digits).
std::optional<int64_t> TryParseNumber(std::string_view text, int64_t minimum, int64_t maximum,
                                      int base = 10);
// The same, or EUsageError "WHAT must be a whole number from MINIMUM to
// MAXIMUM".
int64_t ParseNumber(const std::string& text, const std::string& what, int64_t minimum,
                    int64_t maximum, int base = 10);

// Runs body and returns its status. An EUsageError escaping it prints
// "program: text" and usage on the error stream and gives kExitUsage; any
// other exception prints "program: text" and gives kExitFailure.
int RunReportingFailures(std::string_view program, std::string_view usage,
                         const std::function<int()>& body);

struct TCommand {
    const char* Name;
    int (*Run)(const TArguments& args);
    // One line beside the name in the program's usage; may be empty.
    const char* Summary;
    // Shown for "COMMAND --help" and after a usage error; null for a command
    // that answers --help itself.
    const char* Usage;
};

// "program COMMAND [ARGS...]": runs the named command with the arguments
// after its name through RunReportingFailures ("program COMMAND" naming it).
// Without a command, or with an unknown one, prints heading (the program's
// usage lines and notes) and the commands on the error stream and gives
// kExitUsage; "--help" or "-h" instead of a command prints them on the
// output stream and gives kExitOk.
int RunCommands(std::string_view program, std::string_view heading,
                std::span<const TCommand> commands, const TArguments& args);

} // namespace ostrel
