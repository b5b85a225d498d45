// A station restarted without its server shows the production data it loaded
// last, marked as an offline copy.
#include "server_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

namespace ostrel {
namespace {

using testing::TChildProcess;
using testing::TTestServer;

std::string LoadClasses(const TTestServer& server, const std::string& password) {
    TChildProcess station({std::string(OSTREL_BINARY_DIR) + "/bin/portal_station_client",
                           server.Address(), "operator", password, "load-classes"});
    std::string line;
    std::string last;
    while (station.ReadLine(line)) {
        last = line;
    }
    EXPECT_EQ(station.Wait(), 0);
    return last;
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

} // namespace
} // namespace ostrel
