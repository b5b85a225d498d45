// Many stations writing at once, and a server killed while they write: every
// acknowledged result is stored exactly once, and the database stays sound.
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <set>
#include <signal.h>

namespace ostrel {
namespace {

using testing::StoreKindName;
using testing::TChildProcess;
using testing::TStoreKind;
using testing::TTestServer;

constexpr const char* kBoard = "0900000A1B2C3D02";

std::unique_ptr<TChildProcess> StartStation(const TTestServer& server, int results) {
    return std::make_unique<TChildProcess>(std::vector<std::string>{
        std::string(OSTREL_BINARY_DIR) + "/bin/portal_station_client", server.Address(), "operator",
        server.Password("operator"), "add-results", kBoard, std::to_string(results)});
}

std::string ResultsOfBoard(const TTestServer& server, const std::string& what) {
    return server.Query("SELECT " + what +
                        " FROM EPM_TestResult r JOIN EPM_Board b ON b.GUID = r.BoardGUID "
                        "WHERE b.UniqueID = '" +
                        kBoard + "'");
}

class PortalDurabilityTest : public ::testing::TestWithParam<TStoreKind> {};

TEST_P(PortalDurabilityTest, EightStationsStoreEveryResultOnce) {
    TTestServer server(GetParam());
    setenv("XDG_CACHE_HOME", (server.Folder() / "cache").c_str(), 1);
    constexpr int kStations = 8;
    constexpr int kResults = 500;
    std::vector<std::unique_ptr<TChildProcess>> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(StartStation(server, kResults));
    }
    std::set<std::string> acknowledged;
    for (auto& station : stations) {
        std::string line;
        while (station->ReadLine(line)) {
            ASSERT_EQ(line.substr(0, 3), "ok ") << line;
            EXPECT_TRUE(acknowledged.insert(line.substr(3)).second) << "GUID given twice";
        }
        EXPECT_EQ(station->Wait(), 0);
    }
    EXPECT_EQ(acknowledged.size(), size_t{kStations * kResults});
    EXPECT_EQ(ResultsOfBoard(server, "COUNT(*)"), std::to_string(kStations * kResults));
    EXPECT_EQ(ResultsOfBoard(server, "COUNT(DISTINCT r.GUID)"),
              std::to_string(kStations * kResults));
    EXPECT_EQ(ResultsOfBoard(server, "COUNT(DISTINCT r.InstanceName)"),
              std::to_string(kStations * kResults));
}

TEST_P(PortalDurabilityTest, KilledServerKeepsEveryAcknowledgedWrite) {
    TTestServer server(GetParam());
    setenv("XDG_CACHE_HOME", (server.Folder() / "cache").c_str(), 1);
    constexpr int kStations = 4;
    std::vector<std::unique_ptr<TChildProcess>> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(StartStation(server, 100000));
    }
    // Let every station get some writes acknowledged, then kill the server
    // while they are all still writing.
    std::set<std::string> acknowledged;
    std::string line;
    for (auto& station : stations) {
        for (int i = 0; i < 25 && station->ReadLine(line); ++i) {
            ASSERT_EQ(line.substr(0, 3), "ok ") << line;
            acknowledged.insert(line.substr(3));
        }
    }
    server.Kill(SIGKILL);
    for (auto& station : stations) {
        while (station->ReadLine(line)) {
            if (line.starts_with("ok ")) {
                acknowledged.insert(line.substr(3));
            }
        }
        EXPECT_EQ(station->Wait(), 1) << "a station kept writing without its server";
    }
    ASSERT_GE(acknowledged.size(), size_t{kStations * 25});

    server.Start();
    if (GetParam() == TStoreKind::Sqlite) {
        EXPECT_EQ(server.Query("PRAGMA integrity_check"), "ok");
    }
    // GUIDs are unique in the table: as many found as acknowledged is each once.
    EXPECT_EQ(server.CountStoredResults(acknowledged), acknowledged.size());
}

INSTANTIATE_TEST_SUITE_P(Stores, PortalDurabilityTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel
