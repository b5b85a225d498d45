// ostrel-tool yield: the portal's yield figures of board kinds for a range of
// days, as a table on the terminal. Signs in as the station does (the same
// options and password input as "station run"), asks the server for the
// table the yield page shows, prints it and signs out.
#include "platform/portal/cache/portal_connection.h"
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "tools/commands.h"
#include "tools/password_input.h"

#include <iostream>

namespace ostrel::tool {

namespace {

constexpr const char* kUsage =
    "usage: ostrel-tool yield --portal HOST:PORT --user NAME [--password-file FILE]\n"
    "                         [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--kind KIND]\n"
    "                         [--batch BATCH]\n"
    "Signs in to the portal (the password is the first line of FILE, else of the\n"
    "standard input) and prints the yield of the boards first tested from the\n"
    "day --from to the day --to, both included (by default the 30 days up to\n"
    "today): for each board kind the boards tested, first-pass yield (the first\n"
    "result of every test of the kind's programme passed), final yield (the\n"
    "latest one did) and boards still incomplete; then each kind's tests by\n"
    "failures at the first attempt. KIND is a board kind's name or GUID, BATCH\n"
    "an assembly batch's name or GUID; without them every kind and batch counts.\n"
    "Exit status: 0 printed, 2 usage, sign-in or portal errors.\n";

struct TYieldOptions {
    std::string Portal;
    std::string User;
    std::string PasswordFile;
    std::string From;
    std::string To;
    std::string Kind;
    std::string Batch;
};

TYieldOptions ParseYieldOptions(const TArguments& args) {
    TYieldOptions options;
    struct TOption {
        const char* Name;
        std::string TYieldOptions::*Value;
    };
    static const TOption kOptions[] = {
        {"--portal", &TYieldOptions::Portal},
        {"--user", &TYieldOptions::User},
        {"--password-file", &TYieldOptions::PasswordFile},
        {"--from", &TYieldOptions::From},
        {"--to", &TYieldOptions::To},
        {"--kind", &TYieldOptions::Kind},
        {"--batch", &TYieldOptions::Batch},
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const TOption* option = nullptr;
        for (const TOption& known : kOptions) {
            if (args[i] == known.Name) {
                option = &known;
            }
        }
        if (option == nullptr) {
            throw EUsageError("unknown argument " + args[i]);
        }
        options.*(option->Value) = TakeValue(args, i);
    }
    if (options.Portal.empty() || options.User.empty()) {
        throw EUsageError("--portal and --user are needed");
    }
    return options;
}

// Signs in; false, told, when the server refuses or cannot be reached.
bool SignIn(TPortalConnection& connection, const TYieldOptions& options) {
    THttpAnswer answer =
        connection.SignIn(options.Portal, options.User, ReadPassword(options.PasswordFile));
    auto result = NewRecord<TResult_SignIn>();
    ReadRecordXml(answer.Body, result.As<IPortalObject>().Get(), 8);
    uint8_t success = 0;
    result->GetSuccess(&success);
    if (success != 1) {
        WideString message;
        result->GetMessage(&message);
        std::cerr << "ostrel-tool yield: sign-in failed: " << message.ToUtf8() << "\n";
        return false;
    }
    WideString token;
    WideString session;
    WideString user;
    uint8_t canEdit = 0;
    result->GetSessionToken(&token);
    result->GetSessionGUID(&session);
    result->GetUserGUID(&user);
    result->GetCanEditDefinitions(&canEdit);
    connection.SetSession(token.ToUtf8(), session.ToUtf8(), user.ToUtf8(), canEdit == 1);
    return true;
}

int RunYieldTable(const TArguments& args) {
    TYieldOptions options = ParseYieldOptions(args);
    TPortalConnection connection;
    try {
        if (!SignIn(connection, options)) {
            return kExitUsage;
        }
        std::string path = portal::kYieldTextPath;
        for (const auto& [name, value] :
             {std::pair{"from", options.From}, std::pair{"to", options.To},
              std::pair{"kind", options.Kind}, std::pair{"batch", options.Batch}}) {
            if (!value.empty()) {
                path = PathWithQuery(path, name, value);
            }
        }
        THttpAnswer answer = connection.Get(path);
        connection.SignOut();
        if (answer.Status != 200) {
            // Refusals of the table come as one line of text.
            std::string reason = answer.Body.substr(0, answer.Body.find('\n'));
            std::cerr << "ostrel-tool yield: the portal refused (HTTP status " << answer.Status
                      << "): " << reason << "\n";
            return kExitUsage;
        }
        std::cout << answer.Body;
        return kExitOk;
    } catch (const EPortalServiceError& failure) {
        std::cerr << "ostrel-tool yield: " << failure.what() << "\n";
        return kExitUsage;
    }
}

} // namespace

int RunYield(const TArguments& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    try {
        return RunYieldTable(args);
    } catch (const EUsageError& error) {
        std::cerr << "ostrel-tool yield: " << error.what() << "\n" << kUsage;
        return kExitUsage;
    }
}

} // namespace ostrel::tool
