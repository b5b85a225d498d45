// The pages a person reads on a real epm-server over the demonstration
// database, as a browser reaches them: signed in with HTTP basic credentials,
// following links. Screenshots of the yield page go into the build folder.
#include "tests/support/program.h"
#include "tests/support/test_server.h"

#include <deque>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <set>

namespace ostrel {
namespace {

using ::testing::HasSubstr;
using testing::StoreKindName;
using testing::TStoreKind;
using testing::TTestServer;

// The targets of the page's links (href values, entities undone) that stay
// on the server.
std::vector<std::string> LocalLinks(const std::string& page) {
    std::vector<std::string> links;
    constexpr std::string_view kHref = "href=\"";
    for (size_t at = page.find(kHref); at != std::string::npos; at = page.find(kHref, at)) {
        at += kHref.size();
        std::string link = page.substr(at, page.find('"', at) - at);
        for (size_t amp = link.find("&amp;"); amp != std::string::npos;
             amp = link.find("&amp;", amp + 1)) {
            link.replace(amp, 5, "&");
        }
        if (link.starts_with("/")) {
            links.push_back(link);
        }
    }
    return links;
}

class PortalPagesTest : public ::testing::TestWithParam<TStoreKind> {
protected:
    httplib::Client SignedInClient() {
        httplib::Client client("127.0.0.1", server_.Port());
        client.set_basic_auth("operator", server_.Password("operator"));
        return client;
    }

    std::string Query(const std::string& sql) { return server_.Query(sql); }

    TTestServer server_{GetParam()};
};

TEST_P(PortalPagesTest, PagesRefuseACallerWithoutASession) {
    httplib::Client client("127.0.0.1", server_.Port());
    std::string board = Query("SELECT GUID FROM EPM_Board LIMIT 1");
    const std::vector<std::string> paths = {"/yield", "/yield.csv", "/yield.txt",
                                            "/records?unique=0900000A1B2C3D01",
                                            "/records/" + board};
    for (const std::string& path : paths) {
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 401) << path;
        EXPECT_TRUE(answer->has_header("WWW-Authenticate")) << path;
        EXPECT_THAT(answer->body, ::testing::Not(HasSubstr("QB-KX2"))) << path;
    }
    client.set_basic_auth("operator", "wrong password");
    auto wrong = client.Get("/yield");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
}

TEST_P(PortalPagesTest, EveryLinkOfEveryPageLeadsToAPage) {
    // The crawl starts at the yield page, a search and every stored record's
    // page, and follows every link of every page it reaches.
    std::deque<std::string> waiting = {"/yield", "/records?unique=0900000A1B2C3D01"};
    for (const char* table :
         {"EPM_Board", "EPM_BoardKind", "EPM_AssemblyBatch", "EPM_Test", "EPM_TestStage",
          "EPM_TestElement", "EPM_TestInstruction", "EPM_TestResult", "EPM_TestEquipmentClass",
          "EPM_TestEquipmentUsage", "EPM_ProductionSite", "EPM_ProductionStation",
          "EPM_ConfigurationInstruction", "EPM_StationConfiguration", "PRT_Attachment"}) {
        std::string guids = Query(std::string("SELECT ") +
                                  (GetParam() == TStoreKind::Sqlite ? "group_concat(GUID, ' ')"
                                                                    : "string_agg(GUID, ' ')") +
                                  " FROM " + table);
        for (size_t at = 0; at < guids.size();) {
            size_t end = std::min(guids.find(' ', at), guids.size());
            waiting.push_back("/records/" + guids.substr(at, end - at));
            at = end + 1;
        }
    }
    std::set<std::string> seen(waiting.begin(), waiting.end());
    std::set<std::string> linked;
    // As a browser: signed in once with the password, then by the session
    // cookie the first page set, on the yield and record pages alike.
    std::string cookie;
    {
        auto first = SignedInClient().Get("/yield");
        ASSERT_TRUE(first);
        cookie = first->get_header_value("Set-Cookie");
        ASSERT_THAT(cookie, HasSubstr("; Path=/;"));
        cookie = cookie.substr(0, cookie.find(';'));
    }
    httplib::Client client("127.0.0.1", server_.Port());
    client.set_default_headers({{"Cookie", cookie}});
    while (!waiting.empty()) {
        std::string path = waiting.front();
        waiting.pop_front();
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        ASSERT_EQ(answer->status, 200) << path;
        if (answer->get_header_value("Content-Type").starts_with("text/html")) {
            for (const std::string& link : LocalLinks(answer->body)) {
                linked.insert(link);
                if (seen.insert(link).second) {
                    waiting.push_back(link);
                }
            }
        }
    }
    // The pages link up: the yield page to the kind, a board to its batch
    // and results, a kind to its stages, elements and tests.
    for (const std::string& sql :
         {std::string("SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'QB-KX2'"),
          std::string("SELECT GUID FROM EPM_AssemblyBatch WHERE InstanceName = 'AB-0000012'"),
          std::string("SELECT GUID FROM EPM_TestResult WHERE InstanceName = 'TR-0000002'"),
          std::string("SELECT GUID FROM EPM_TestStage WHERE StageName = 'Functional'"),
          std::string("SELECT GUID FROM EPM_TestElement WHERE Description = 'Check the user "
                      "LEDs'"),
          std::string("SELECT GUID FROM EPM_Test WHERE TestClassName = 'LED Walk'")}) {
        EXPECT_TRUE(linked.contains("/records/" + Query(sql))) << sql;
    }
    EXPECT_TRUE(linked.contains("/yield"));
}

TEST_P(PortalPagesTest, BoardPageListsItsResultsNewestFirstWithTheirLinks) {
    httplib::Client client = SignedInClient();
    auto search = client.Get("/records?unique=0900000a1b2c3d01");
    ASSERT_TRUE(search);
    ASSERT_EQ(search->status, 200);
    std::string board = Query("SELECT GUID FROM EPM_Board WHERE UniqueID = '0900000A1B2C3D01'");
    EXPECT_THAT(search->body, HasSubstr("<a href=\"/records/" + board + "\">0900000A1B2C3D01</a>"));

    auto page = client.Get("/records/" + board);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    // The demonstration results share one date: the one stored last is the
    // newest.
    size_t third = page->body.find(">TR-0000003</a>");
    size_t second = page->body.find(">TR-0000002</a>");
    size_t first = page->body.find(">TR-0000001</a>");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(third, second);
    EXPECT_LT(second, first);
    std::string power = Query("SELECT GUID FROM EPM_Test WHERE TestClassName = 'Power Rails'");
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/" + power +
                                      "\">Power Rails</a></td><td class=\"fail\">Fail</td>"));
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/" + power +
                                      "\">Power Rails</a></td><td class=\"pass\">Pass</td>"));
    std::string kind = Query("SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'QB-KX2'");
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/" + kind + "\">QB-KX2</a>"));
    std::string batch =
        Query("SELECT GUID FROM EPM_AssemblyBatch WHERE InstanceName = 'AB-0000012'");
    EXPECT_THAT(page->body, HasSubstr("<a href=\"/records/" + batch + "\">AB-0000012</a>"));

    // The batch lists both boards.
    auto batchPage = client.Get("/records/" + batch);
    ASSERT_TRUE(batchPage);
    // The first board failed a test first, but has not run every test of
    // its programme yet.
    EXPECT_THAT(batchPage->body, HasSubstr(">0900000A1B2C3D01</a></td><td>incomplete</td>"));
    EXPECT_THAT(batchPage->body, HasSubstr(">0900000A1B2C3D02</a></td><td>not tested</td>"));
}

INSTANTIATE_TEST_SUITE_P(Stores, PortalPagesTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

// Headless Chromium draws the yield page as a desktop browser and as a phone
// would, and a board's page on a phone, signed in by the credentials in the
// address.
TEST(PortalPagesScreenshotTest, YieldPageAtDesktopAndPhoneWidthAndABoardPage) {
    const std::filesystem::path chromium = "/usr/bin/chromium";
    if (!std::filesystem::exists(chromium)) {
        GTEST_SKIP() << "no " << chromium << ": install the chromium package for screenshots";
    }
    TTestServer server;
    std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    std::string address = "http://operator:" + server.Password("operator") + "@" + server.Address();
    std::string board =
        server.Query("SELECT GUID FROM EPM_Board WHERE UniqueID = '0900000A1B2C3D01'");
    struct TShot {
        const char* Name;
        const char* Size;
        std::string Path;
    };
    for (const auto& [name, size, path] :
         {TShot{"yield_page.png", "1280,1400", "/yield"},
          TShot{"yield_page_phone.png", "390,2400", "/yield"},
          TShot{"board_page_phone.png", "390,1800", "/records/" + board}}) {
        std::filesystem::path file = folder / name;
        std::filesystem::remove(file);
        testing::TProcessResult shot = testing::RunProgram(
            chromium.string(), {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                "--user-data-dir=" + (server.Folder() / "chromium").string(),
                                "--screenshot=" + file.string(),
                                std::string("--window-size=") + size, address + path});
        ASSERT_EQ(shot.ExitCode, 0) << shot.Err;
        ASSERT_TRUE(std::filesystem::exists(file)) << shot.Err;
        // A blank or refused page draws as a small file; the page with its
        // tables and charts does not.
        EXPECT_GT(std::filesystem::file_size(file), 20000u) << name;
    }
}

} // namespace
} // namespace ostrel
