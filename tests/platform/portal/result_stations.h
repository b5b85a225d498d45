// Stations that add test results to one demonstration board through
// portal_station_client, each a process of its own, and what their answers
// say: the durability tests of one server and of two on one database.
#pragma once

#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <signal.h>
#include <string>
#include <vector>

namespace ostrel::testing {

inline constexpr const char* kResultsBoard = "0900000A1B2C3D02";

using TStations = std::vector<std::unique_ptr<TChildProcess>>;

// A station signed in to server as the operator (whose password accounts
// holds) that adds results to kResultsBoard, printing "ok GUID" for each
// one the server acknowledged.
inline std::unique_ptr<TChildProcess> StartResultStation(const TTestServer& server,
                                                         const TTestServer& accounts, int results) {
    return std::make_unique<TChildProcess>(std::vector<std::string>{
        std::string(OSTREL_BINARY_DIR) + "/bin/portal_station_client", server.Address(), "operator",
        accounts.Password("operator"), "add-results", kResultsBoard, std::to_string(results)});
}

// One figure (a SELECT list) over the stored results of kResultsBoard.
inline std::string ResultsOfBoard(const TTestServer& server, const std::string& what) {
    return server.Query("SELECT " + what +
                        " FROM EPM_TestResult r JOIN EPM_Board b ON b.GUID = r.BoardGUID "
                        "WHERE b.UniqueID = '" +
                        kResultsBoard + "'");
}

// Reads every station to its end: each line an acknowledgement, no GUID
// given twice, every station done without error. The acknowledged GUIDs.
inline std::set<std::string> ReadEveryAcknowledgement(TStations& stations) {
    std::set<std::string> acknowledged;
    for (auto& station : stations) {
        std::string line;
        while (station->ReadLine(line)) {
            EXPECT_EQ(line.substr(0, 3), "ok ") << line;
            EXPECT_TRUE(acknowledged.insert(line.substr(3)).second) << "GUID given twice";
        }
        EXPECT_EQ(station->Wait(), 0);
    }
    return acknowledged;
}

// Lets every station get 25 writes acknowledged, kills server with SIGKILL
// while they all still write, and reads what they were told until they
// stop; each must stop with an error. The acknowledged GUIDs.
inline std::set<std::string> AcknowledgedUntilKilled(TStations& stations, TTestServer& server) {
    std::set<std::string> acknowledged;
    std::string line;
    for (auto& station : stations) {
        for (int i = 0; i < 25 && station->ReadLine(line); ++i) {
            EXPECT_EQ(line.substr(0, 3), "ok ") << line;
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
    return acknowledged;
}

} // namespace ostrel::testing
