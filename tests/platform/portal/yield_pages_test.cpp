// The yield page, its CSV and ostrel-tool yield against a server in-process
// over the hand-made yield data set, on both stores: all three show the
// figures worked out by hand for it.
#include "platform/portal/server/http_server.h"
#include "platform/portal/server/secrets.h"
#include "store_fixture.h"
#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"
#include "yield_data_set.h"

#include <fstream>
#include <gmock/gmock.h>
#include <httplib.h>
#include <thread>

namespace ostrel {
namespace {

using testing::AnyStoreTest;
using testing::FakeClock;
using ::testing::HasSubstr;
using testing::LoadYieldDataSet;
using ::testing::Not;
using testing::RunOstrelTool;
using testing::StoreKindName;
using testing::TStoreKind;
using testing::TYieldDataSet;

// The three days the steps fall on. The "to" date is inclusive, since the form turns it into the
// following midnight, as the form test shows.
constexpr const char* kRange = "from=2025-12-09&to=2025-12-11";

// The kinds' table of the whole data set, as the tool prints it.
constexpr const char* kTable =
    "Yield from 2025-12-09 to 2025-12-11\n"
    "\n"
    "Board kind  Tested  First pass  First-pass yield  Final pass  Final yield  Incomplete\n"
    "Daughter B       3           1            33.3 %           1       33.3 %           1\n"
    "Main <A>         5           2            40.0 %           4       80.0 %           1\n"
    "\n"
    "First-time failures of Daughter B:\n"
    "  Test   Failed first  First attempts   Share\n"
    "  Power             1               3  33.3 %\n"
    "  Flash             0               2   0.0 %\n"
    "\n"
    "First-time failures of Main <A>:\n"
    "  Test     Failed first  First attempts   Share\n"
    "  Clocks              2               5  40.0 %\n"
    "  =Memory             1               4  25.0 %\n"
    "  Power               0               5   0.0 %\n";

// Each test gets the data set loaded into a fresh store, a server on its own thread, and a
// password file for the tool.
class YieldPagesTest : public AnyStoreTest {
protected:
    YieldPagesTest() {
        // The data must be stored before the server starts serving.
        LoadYieldDataSet(*store_, epm_, clock_);
        server_ = std::make_unique<TPortalHttpServer>(sessions_, epm_);
        // Port 0 lets the system pick a free port; Bind returns it, and both Get and Tool connect
        // to it.
        port_ = server_->Bind("127.0.0.1", 0);
        // Run blocks until Stop, so it runs on its own thread; the destructor stops it before
        // joining.
        serving_ = std::thread([this] { server_->Run(); });
        // The password matches the "pw" accounts that DefineFactory creates.
        std::ofstream(folder_ / "password") << "pw\n";
    }
    ~YieldPagesTest() override {
        server_->Stop();
        serving_.join();
    }

    // A new client is used for each request, always signed in as anna with basic authentication.
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", port_);
        client.set_basic_auth("anna", "pw");
        return client.Get(path);
    }

    // Extra arguments are appended after the fixed portal, user and password-file arguments.
    testing::TProcessResult Tool(std::vector<std::string> args) {
        std::vector<std::string> all = {
            "yield", "--portal",        "127.0.0.1:" + std::to_string(port_), "--user",
            "anna",  "--password-file", (folder_ / "password").string()};
        all.insert(all.end(), args.begin(), args.end());
        return RunOstrelTool(all);
    }

    // Declaration order matters: epm_ and sessions_ are built from clock_, so clock_ must be
    // declared first.
    FakeClock clock_;
    TEpmService epm_{*store_, clock_};
    TSessionService sessions_{*store_, clock_, std::chrono::minutes(60)};
    std::unique_ptr<TPortalHttpServer> server_;
    std::thread serving_;
    int port_ = 0;
};

// The text page and the tool are both compared byte for byte with kTable, so the tool must print
// exactly what /yield.txt serves.
TEST_P(YieldPagesTest, PageCsvAndToolShowTheFiguresWorkedOutByHand) {
    auto text = Get(std::string("/yield.txt?") + kRange);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 200);
    EXPECT_EQ(text->body, kTable);

    testing::TProcessResult tool = Tool({"--from", "2025-12-09", "--to", "2025-12-11"});
    EXPECT_EQ(tool.ExitCode, 0) << tool.Err;
    EXPECT_EQ(tool.Out, kTable);

    auto csv = Get(std::string("/yield.csv?") + kRange);
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    EXPECT_TRUE(csv->get_header_value("Content-Type").starts_with("text/csv"));
    // The "'=Memory" row shows the formula guard in use. The throughput row is A1's three results,
    // all stored at 09:00 to 09:10 on the first day at Station One.
    for (const char* row : {
             "\"Daughter B\",\"{YIELD-KIND-B}\",\"3\",\"1\",\"33.3\",\"1\",\"33.3\",\"1\"\r\n",
             "\"Main <A>\",\"{YIELD-KIND-A}\",\"5\",\"2\",\"40.0\",\"4\",\"80.0\",\"1\"\r\n",
             "\"Main <A>\",\"Clocks\",\"{YIELD-TEST-CLOCKS}\",\"2\",\"5\",\"40.0\"\r\n",
             "\"Main <A>\",\"'=Memory\",\"{YIELD-TEST-MEMORY}\",\"1\",\"4\",\"25.0\"\r\n",
             "\"Daughter B\",\"Power\",\"{YIELD-TEST-POWER}\",\"1\",\"3\",\"33.3\"\r\n",
             "\"AB-2\",\"{YIELD-BATCH-B}\",\"3\",\"1\",\"33.3\",\"1\",\"33.3\",\"1\"\r\n",
             "\"AB-1\",\"{YIELD-BATCH-A}\",\"5\",\"2\",\"40.0\",\"4\",\"80.0\",\"1\"\r\n",
             "\"Station One\",\"{YIELD-STATION-1}\",\"14\",\"10\",\"71.4\"\r\n",
             "\"Station Two\",\"{YIELD-STATION-2}\",\"6\",\"6\",\"100.0\"\r\n",
             "\"anna\",\"{YIELD-OPERATOR-ANNA}\",\"11\",\"8\",\"72.7\"\r\n",
             "\"bert\",\"{YIELD-OPERATOR-BERT}\",\"9\",\"8\",\"88.9\"\r\n",
             "\"Station One\",\"{YIELD-STATION-1}\",\"2025-12-09 09:00:00\",\"3\"\r\n",
         }) {
        EXPECT_THAT(csv->body, HasSubstr(row));
    }
    // The worst batch first.
    EXPECT_LT(csv->body.find("\"AB-2\""), csv->body.find("\"AB-1\""));
    EXPECT_THAT(csv->body, Not(HasSubstr("\"=Memory\"")));

    auto page = Get(std::string("/yield?") + kRange);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The kind name "Main <A>" must appear escaped inside its link.
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/{YIELD-KIND-A}\">Main &lt;A&gt;</a></td>"
                                      "<td class=\"n\">5</td><td class=\"n\">2</td>"
                                      "<td class=\"n\">40.0&nbsp;%</td><td class=\"n\">4</td>"
                                      "<td class=\"n\">80.0&nbsp;%</td><td class=\"n\">1</td>"));
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/{YIELD-KIND-B}\">Daughter B</a></td>"
                                      "<td class=\"n\">3</td><td class=\"n\">1</td>"
                                      "<td class=\"n\">33.3&nbsp;%</td><td class=\"n\">1</td>"
                                      "<td class=\"n\">33.3&nbsp;%</td><td class=\"n\">1</td>"));
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/{YIELD-TEST-CLOCKS}\"><title>"));
    EXPECT_THAT(page->body, HasSubstr(">2 of 5 (40.0 %)</text>"));
    EXPECT_THAT(page->body, HasSubstr(">=Memory</text>"));
    // Checks that no unescaped "<A>" from the kind name reaches the HTML.
    EXPECT_THAT(page->body, Not(HasSubstr("<A>")));
}

// The kind is matched by name regardless of case: "main <a>" finds "Main <A>".
TEST_P(YieldPagesTest, KindChosenByNameNarrowsTheTable) {
    testing::TProcessResult tool =
        Tool({"--from", "2025-12-09", "--to", "2025-12-11", "--kind", "main <a>"});
    EXPECT_EQ(tool.ExitCode, 0) << tool.Err;
    EXPECT_THAT(tool.Out, HasSubstr("\nMain <A>         5           2            40.0 %"));
    EXPECT_THAT(tool.Out, Not(HasSubstr("Daughter B")));

    // Only the first day: the boards first tested then.
    auto firstDay = Get("/yield.txt?from=2025-12-09&to=2025-12-09&kind=%7BYIELD-KIND-A%7D");
    ASSERT_TRUE(firstDay);
    EXPECT_THAT(firstDay->body, HasSubstr("\nMain <A>         4"));

    // An unknown kind name is refused with exit code 2, and the message quotes the name back.
    testing::TProcessResult unknown = Tool({"--kind", "TB-BIST"});
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_THAT(unknown.Err, HasSubstr("no board kind is named \"TB-BIST\""));
    // A malformed date is refused by the portal with HTTP 400; the tool relays the message on
    // stderr, exits with 2 and prints no table.
    testing::TProcessResult badDate = Tool({"--from", "9.12.2025"});
    EXPECT_EQ(badDate.ExitCode, 2);
    EXPECT_EQ(badDate.Err, "ostrel-tool yield: the portal refused (HTTP status 400): the start "
                           "date \"9.12.2025\" is not YYYY-MM-DD\n");
    EXPECT_EQ(badDate.Out, "");
}

// The pages' own refusal of a caller without a session is tested against the
// demonstration portal; here the tool's.
TEST_P(YieldPagesTest, ToolRefusedAtSignInPrintsNoTable) {
    // Overwriting the password file makes the tool's sign-in as anna fail.
    std::ofstream(folder_ / "password") << "not the password\n";
    testing::TProcessResult tool = Tool({});
    EXPECT_EQ(tool.ExitCode, 2);
    EXPECT_THAT(tool.Err, HasSubstr("sign-in failed"));
    EXPECT_EQ(tool.Out, "");
}

// Each test runs once on SQLite and once on Postgres, named after the store kind.
INSTANTIATE_TEST_SUITE_P(Stores, YieldPagesTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel
