// Test support: a real epm-server on a free loopback port over a fresh
// demonstration database in a temporary folder, and child processes whose
// standard output is read line by line. Nothing sleeps: the server reports
// its port on standard output once it accepts connections.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ostrel::testing {

// A running program with its standard output on a pipe.
class TChildProcess {
public:
    explicit TChildProcess(const std::vector<std::string>& arguments);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // The next line of standard output; false at its end.
    bool ReadLine(std::string& line);
    void Signal(int signal);
    // The exit status; -signal when a signal ended it.
    int Wait();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    bool waited_ = false;
};

class TTestServer {
public:
    // Creates a temporary folder and the demonstration database and starts
    // serving; the folder is removed afterwards.
    TTestServer();
    // Serves the database in `folder`, creating the demonstration database
    // there first when there is none; the folder is kept.
    explicit TTestServer(std::filesystem::path folder);
    // Stops the server (SIGTERM).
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
    void CreateOrReuse();

    std::filesystem::path folder_;
    bool keepFolder_ = false;
    bool reused_ = false;
    std::map<std::string, std::string> passwords_;
    std::unique_ptr<TChildProcess> server_;
    int port_ = 0;
};

// A new empty folder under the system's temporary folder.
std::filesystem::path MakeTemporaryFolder(const std::string& prefix);

// Runs SQL on the database file and returns the first column of the first
// row as text (empty when there is none).
std::string QueryDatabase(const std::filesystem::path& database, const std::string& sql);

} // namespace ostrel::testing
