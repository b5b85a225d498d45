// A station restarted without its server shows the production data it loaded
// last, marked as an offline copy.
#include "tests/support/test_server.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <signal.h>
#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::QueryDatabase;
using testing::TChildProcess;
using testing::TTestServer;

// The last line a station process printed.
std::string LoadClasses(const TTestServer& server, const std::string& password,
                        const std::string& extra = {}) {
    std::vector<std::string> arguments{std::string(OSTREL_BINARY_DIR) +
                                           "/bin/portal_station_client",
                                       server.Address(), "operator", password, "load-classes"};
    if (!extra.empty()) {
        arguments.push_back(extra);
    }
    TChildProcess station(arguments);
    std::string line;
    std::string last;
    while (station.ReadLine(line)) {
        last = line;
    }
    EXPECT_EQ(station.Wait(), 0);
    return last;
}

// The board kinds' names a station process loaded.
std::string LoadKindNames(const TTestServer& server) {
    return LoadClasses(server, server.Password("operator"), "names");
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(PortalOfflineTest, RestartedStationWithoutServerShowsTheLastLoadedData) {
    TTestServer server;
    setenv("XDG_CACHE_HOME", (server.Folder() / "cache").c_str(), 1);
    EXPECT_EQ(LoadClasses(server, server.Password("operator")), "ready 1 offline 0 kinds 3");
    struct stat info {};
    ASSERT_EQ(stat((server.Folder() / "cache/ostrel/portal/classinfo.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    server.Kill(SIGKILL);
    EXPECT_EQ(LoadClasses(server, server.Password("operator")), "ready 1 offline 1 kinds 3");

    // Without a copy on disk there is nothing to show.
    std::filesystem::remove(server.Folder() / "cache/ostrel/portal/classinfo.xml");
    EXPECT_EQ(LoadClasses(server, server.Password("operator")), "ready 0 offline 0 kinds 0");
}

TEST(PortalOfflineTest, RestartedStationRevalidatesItsCopyAndDownloadsChanges) {
    const std::string kKindName = "<BoardKindName>QB-KX2<";
    const std::string kChangedKindName = "<BoardKindName>QB-KX9<";
    TTestServer server;
    setenv("XDG_CACHE_HOME", (server.Folder() / "cache").c_str(), 1);
    const std::filesystem::path copy = server.Folder() / "cache/ostrel/portal/classinfo.xml";
    const std::string names = LoadKindNames(server);
    ASSERT_NE(names.find("QB-KX2"), std::string::npos) << names;

    // A name changed in the copy on disk only: a station that only asks
    // whether its copy is current shows it.
    std::string text = ReadFile(copy);
    size_t at = text.find(kKindName);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, kKindName.size(), kChangedKindName);
    WriteFile(copy, text);
    std::string kept = names;
    kept.replace(kept.find("QB-KX2"), 6, "QB-KX9");
    EXPECT_EQ(LoadKindNames(server), kept);
    EXPECT_EQ(LoadClasses(server, server.Password("operator")), "ready 1 offline 0 kinds 3");

    // Once a definition changes the data is downloaded again, and the copy
    // with it.
    QueryDatabase(server.Database(), "UPDATE EPM_BoardKind SET Description = 'Changed by hand'");
    EXPECT_EQ(LoadKindNames(server), names);
    EXPECT_NE(ReadFile(copy).find("Changed by hand"), std::string::npos);

    // The same server restarted on the same database answers the same tag:
    // the copy from before the restart stays current, not downloaded again.
    text = ReadFile(copy);
    at = text.find(kKindName);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, kKindName.size(), kChangedKindName);
    WriteFile(copy, text);
    server.Kill(SIGTERM);
    server.Start();
    EXPECT_EQ(LoadKindNames(server), kept);
}

} // namespace
} // namespace ostrel
