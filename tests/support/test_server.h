// A real epm-server on a free loopback port over a fresh demonstration
// database in a temporary folder. Nothing sleeps: the server reports its
// port on standard output once it accepts connections.
#pragma once

#include "tests/support/program.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace ostrel::testing {

// The environment variable naming the demonstration database that the test
// command creates once per run, with its passwords file beside it.
inline constexpr const char* kDemoPortalVariable = "OSTREL_DEMO_PORTAL";

class TTestServer {
public:
    // Creates a temporary folder holding the demonstration database and
    // starts serving; the folder is removed afterwards. The database is a
    // copy of the one the test run created once (kDemoPortalVariable names
    // it), or made anew when the test runs on its own.
    TTestServer();
    // Serves the database in `folder`, creating the demonstration database
    // there first when there is none; the folder is kept.
    explicit TTestServer(std::filesystem::path folder);
    // Stops the server: SIGTERM when the folder is kept; SIGKILL when the
    // folder and its database are thrown away, as a clean stop waits out the
    // idle connections that a client of the test may still hold (seconds).
    ~TTestServer();

    // True when the database was there already.
    bool Reused() const { return reused_; }

    void Start();
    void Kill(int signal);

    // "127.0.0.1:PORT".
    std::string Address() const;
    int Port() const { return port_; }
    std::string Password(const std::string& user) const { return passwords_.at(user); }
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path Database() const { return folder_ / "portal.db"; }

private:
    void CreateDemoDatabase();
    void ReadPasswordsAndStart();

    std::filesystem::path folder_;
    bool keepFolder_ = false;
    bool reused_ = false;
    std::map<std::string, std::string> passwords_;
    std::unique_ptr<TChildProcess> server_;
    int port_ = 0;
};

// Runs SQL on the database file and returns the first column of the first
// row as text (empty when there is none).
std::string QueryDatabase(const std::filesystem::path& database, const std::string& sql);

} // namespace ostrel::testing
