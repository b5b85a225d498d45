// The epm-server command line: which --db arguments are taken, and why the
// others are refused before anything is opened.
#include "platform/portal/server/command_line.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct TDatabaseCase {
    const char* Why;
    std::vector<std::string> Arguments;
    // Part of the refusal's message; null when the command is taken.
    const char* Refusal;
};

TEST(ServerCommandLineTest, DatabaseArgumentsAreTakenOrRefusedWithTheReason) {
    const TDatabaseCase kCases[] = {
        {"an SQLite file", {"--db", "/var/lib/ostrel/portal.db"}, nullptr},
        {"a PostgreSQL URI", {"--db", "postgresql://ostrel@db.example/portal"}, nullptr},
        {"the short scheme", {"--db", "postgres:///portal?host=/run/pg"}, nullptr},
        {"a password in the URI's user part",
         {"--db", "postgresql://ostrel:secret@db.example/portal"},
         ".pgpass"},
        {"a password as a URI parameter",
         {"--db", "postgresql://ostrel@db.example/portal?password=secret"},
         ".pgpass"},
        {"a URI libpq cannot read", {"--db", "postgresql://db.example/portal?nosuch=1"}, "libpq"},
        {"a demonstration database on PostgreSQL without a passwords file",
         {"--db", "postgresql://ostrel@db.example/portal", "--init-demo"},
         "--passwords-file"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Why);
        if (c.Refusal == nullptr) {
            EXPECT_EQ(ParseServerCommand(c.Arguments).DatabasePath, c.Arguments[1]);
            continue;
        }
        try {
            ParseServerCommand(c.Arguments);
            ADD_FAILURE() << "taken";
        } catch (const EUsageError& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.Refusal), std::string::npos)
                << refused.what();
            EXPECT_EQ(std::string(refused.what()).find("secret"), std::string::npos)
                << "the refusal repeats the password";
        }
    }
    TServerCommand demo = ParseServerCommand(
        {"--db", "postgresql://ostrel@db.example/portal", "--init-demo", "--passwords-file", "p"});
    EXPECT_EQ(demo.Action, TServerCommand::TAction::InitDemo);
}

} // namespace
} // namespace ostrel
