// Two epm-server processes on one PostgreSQL database serve the same
// stations: results written through both are each stored once, a killed
// server loses no acknowledged result and leaves the other one answering, a
// session signed in on one is valid on the other, and a definition changed
// through one is in the other's next class info answer, under the same tag
// from both.
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "records/epm_results.h"
#include "tests/platform/portal/result_stations.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <set>

namespace ostrel {
namespace {

using testing::AcknowledgedUntilKilled;
using testing::kResultsBoard;
using testing::ReadEveryAcknowledgement;
using testing::ResultsOfBoard;
using testing::StartResultStation;
using testing::TStations;
using testing::TStoreKind;
using testing::TTestServer;

class PortalTwoServersTest : public ::testing::Test {
protected:
    PortalTwoServersTest() : second_(TTestServer::Beside(first_)) {
        setenv("XDG_CACHE_HOME", (first_.Folder() / "cache").c_str(), 1);
    }

    TTestServer first_{TStoreKind::Postgres};
    std::unique_ptr<TTestServer> second_;
};

std::string SignIn(httplib::Client& client, const std::string& user, const std::string& password) {
    httplib::Headers headers{httplib::make_basic_authentication_header(user, password)};
    auto answer = client.Post(portal::kSignInPath, headers, "", portal::kTextContentType);
    EXPECT_TRUE(answer);
    auto result = NewRecord<TResult_SignIn>();
    ReadRecordXml(answer->body, result.As<IPortalObject>().Get(), 8);
    WideString token;
    result->GetSessionToken(&token);
    return token.ToUtf8();
}

httplib::Headers Bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

TEST_F(PortalTwoServersTest, EightStationsOverBothServersStoreEveryResultOnce) {
    constexpr int kStations = 8;
    constexpr int kResults = 500;
    TStations stations;
    for (int i = 0; i < kStations; ++i) {
        stations.push_back(StartResultStation(i % 2 == 0 ? first_ : *second_, first_, kResults));
    }
    std::set<std::string> acknowledged = ReadEveryAcknowledgement(stations);
    EXPECT_EQ(acknowledged.size(), size_t{kStations * kResults});
    EXPECT_EQ(ResultsOfBoard(first_, "COUNT(*)"), std::to_string(kStations * kResults));
    EXPECT_EQ(ResultsOfBoard(first_, "COUNT(DISTINCT r.GUID)"),
              std::to_string(kStations * kResults));
    // The result names come from the database's sequence: the two servers
    // never hand out the same one.
    EXPECT_EQ(ResultsOfBoard(first_, "COUNT(DISTINCT r.InstanceName)"),
              std::to_string(kStations * kResults));
}

TEST_F(PortalTwoServersTest, AServerKilledMidBurstLosesNothingAndTheOtherKeepsServing) {
    constexpr int kStations = 4;
    constexpr int kSurvivorResults = 300;
    // The first server's stations would write for ever; the second's a
    // fixed number, all of which must be stored although the first dies.
    TStations doomed;
    TStations survivors;
    for (int i = 0; i < kStations; ++i) {
        doomed.push_back(StartResultStation(first_, first_, 100000));
        survivors.push_back(StartResultStation(*second_, first_, kSurvivorResults));
    }
    std::set<std::string> acknowledged = AcknowledgedUntilKilled(doomed, first_);
    std::string line;
    for (auto& station : survivors) {
        int stored = 0;
        while (station->ReadLine(line)) {
            ASSERT_EQ(line.substr(0, 3), "ok ") << line;
            acknowledged.insert(line.substr(3));
            ++stored;
        }
        EXPECT_EQ(station->Wait(), 0);
        EXPECT_EQ(stored, kSurvivorResults);
    }
    ASSERT_GE(acknowledged.size(), size_t{kStations * (25 + kSurvivorResults)});
    // GUIDs are unique in the table: as many found as acknowledged is each once.
    EXPECT_EQ(first_.CountStoredResults(acknowledged), acknowledged.size());
}

TEST_F(PortalTwoServersTest, ASessionFromOneServerIsValidOnTheOtherUntilSignedOut) {
    httplib::Client first("127.0.0.1", first_.Port());
    httplib::Client second("127.0.0.1", second_->Port());
    std::string token = SignIn(first, "operator", first_.Password("operator"));
    ASSERT_FALSE(token.empty());
    auto details = second.Post(portal::kBoardDetailsPath, Bearer(token), kResultsBoard,
                               portal::kTextContentType);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->status, 200);
    EXPECT_NE(details->body.find(kResultsBoard), std::string::npos) << details->body;

    // Signed out on the second, refused by the first.
    auto signedOut = second.Post(portal::kSignOutPath, Bearer(token), "", portal::kTextContentType);
    ASSERT_TRUE(signedOut);
    auto refused = first.Post(portal::kBoardDetailsPath, Bearer(token), kResultsBoard,
                              portal::kTextContentType);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
}

TEST_F(PortalTwoServersTest, ADefinitionChangedThroughOneIsInTheOthersNextClassInfo) {
    httplib::Client first("127.0.0.1", first_.Port());
    httplib::Client second("127.0.0.1", second_->Port());
    std::string editor = SignIn(first, "editor", first_.Password("editor"));
    const std::string path = std::string(portal::kClassInfoPath) + "?classes=EPM_TestElement";
    // The second server renders and keeps the answer first.
    auto before = second.Get(path, Bearer(editor));
    ASSERT_TRUE(before);
    ASSERT_EQ(before->status, 200);
    EXPECT_EQ(before->body.find("Added elsewhere"), std::string::npos);
    // Both answer the same tag: a station moving between them keeps its
    // answer.
    const std::string tag = before->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto fromFirst =
        first.Get(path, {{"Authorization", "Bearer " + editor}, {"If-None-Match", tag}});
    ASSERT_TRUE(fromFirst);
    EXPECT_EQ(fromFirst->status, 304);

    auto stored = first.Post(portal::kRecordsPath, Bearer(editor),
                             "<Records><EPM_TestElement><InstanceName>Added elsewhere"
                             "</InstanceName></EPM_TestElement></Records>",
                             portal::kXmlContentType);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200) << stored->body;

    auto after = second.Get(path, Bearer(editor));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->status, 200);
    EXPECT_NE(after->body.find("Added elsewhere"), std::string::npos);
    EXPECT_NE(after->get_header_value("ETag"), tag);
    auto afterFromFirst = first.Get(path, Bearer(editor));
    ASSERT_TRUE(afterFromFirst);
    EXPECT_EQ(afterFromFirst->get_header_value("ETag"), after->get_header_value("ETag"));
}

} // namespace
} // namespace ostrel
