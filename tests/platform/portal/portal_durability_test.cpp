// Many stations writing at once, and a server killed while they write: every
// acknowledged result is stored exactly once, and the database stays sound.
#include "tests/platform/portal/result_stations.h"

#include <gtest/gtest.h>
#include <set>

namespace ostrel {
namespace {

using testing::AcknowledgedUntilKilled;
using testing::ReadEveryAcknowledgement;
using testing::ResultsOfBoard;
using testing::StartResultStation;
using testing::StoreKindName;
using testing::TStations;
using testing::TStoreKind;
using testing::TTestServer;

class PortalDurabilityTest : public ::testing::TestWithParam<TStoreKind> {};

// 8 stations times 500 results is 4000. Acknowledgements are gathered into a set, so a repeated
// one would leave it below 4000.
TEST_P(PortalDurabilityTest, EightStationsStoreEveryResultOnce) {
    TTestServer server(GetParam());
    // Set before any station starts, so their cache files go into this test's folder.
    setenv("XDG_CACHE_HOME", (server.Folder() / "cache").c_str(), 1);
    constexpr int kStations = 8;
    constexpr int kResults = 500;
    TStations stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(StartResultStation(server, server, kResults));
    }
    std::set<std::string> acknowledged = ReadEveryAcknowledgement(stations);
    EXPECT_EQ(acknowledged.size(), size_t{kStations * kResults});
    // Row count, distinct GUIDs and distinct instance names must all be 4000, which shows nothing
    // was lost and nothing was stored twice.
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
    TStations stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(StartResultStation(server, server, 100000));
    }
    // The server is killed inside this call while the stations keep writing.
    std::set<std::string> acknowledged = AcknowledgedUntilKilled(stations, server);
    // At least 4 times 25, so 100 writes, must have been acknowledged before the kill.
    ASSERT_GE(acknowledged.size(), size_t{kStations * 25});

    // Started again so the stored data can be read after the kill.
    server.Start();
    if (GetParam() == TStoreKind::Sqlite) {
        EXPECT_EQ(server.Query("PRAGMA integrity_check"), "ok");
    }
    // GUIDs are unique in the table: as many found as acknowledged is each once.
    EXPECT_EQ(server.CountStoredResults(acknowledged), acknowledged.size());
}

// Each test runs once against SQLite and once against PostgreSQL, and each run is named by
// StoreKindName.
INSTANTIATE_TEST_SUITE_P(Stores, PortalDurabilityTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel
