// A real epm-server on a free loopback port over a fresh demonstration
// database: an SQLite file in a temporary folder, or a database on the
// private PostgreSQL server. Nothing sleeps: the server reports its port on
// standard output once it accepts connections.
#pragma once

#include "tests/support/private_postgres.h"
#include "tests/support/program.h"

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace ostrel::testing {

// The environment variable naming the demonstration database that the test
// command creates once per run, with its passwords file beside it.
inline constexpr const char* kDemoPortalVariable = "OSTREL_DEMO_PORTAL";

// The stores a server can keep its data in.
enum class TStoreKind { Sqlite, Postgres };

// "Sqlite" or "Postgres", for the names of parametrised tests.
std::string StoreKindName(TStoreKind kind);
// Names the kind in the parameters GoogleTest prints.
inline void PrintTo(TStoreKind kind, std::ostream* out) {
    *out << StoreKindName(kind);
}

class TTestServer {
public:
    // Creates a temporary folder holding the demonstration database and
    // starts serving; the folder is removed afterwards. The database is a
    // copy of the one the test run created once (kDemoPortalVariable names
    // it), or made anew when the test runs on its own.
    TTestServer() : TTestServer(TStoreKind::Sqlite) {}
    // The same on the store of that kind: an SQLite file as above, or a
    // copy of the demonstration database on the private PostgreSQL server,
    // dropped afterwards.
    explicit TTestServer(TStoreKind kind);
    // A second server over the PostgreSQL database that `first` serves, with
    // a folder of its own; the database stays first's.
    static std::unique_ptr<TTestServer> Beside(const TTestServer& first);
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
    // The SQLite file (SQLite servers only).
    std::filesystem::path Database() const { return folder_ / "portal.db"; }
    // The --db argument: the SQLite file or the PostgreSQL URI.
    std::string DatabaseArgument() const;
    // Runs SQL on the database; the first column of the first row as text.
    std::string Query(const std::string& sql) const;
    TStoreKind StoreKind() const { return kind_; }
    // How many of the test results with these GUIDs the database holds (one
    // query however many there are).
    size_t CountStoredResults(const std::set<std::string>& guids) const;

private:
    TTestServer(const TTestServer& first, std::filesystem::path folder);
    void CreateDemoDatabase();
    void ReadPasswordsAndStart();
    std::filesystem::path PasswordsFile() const;

    TStoreKind kind_ = TStoreKind::Sqlite;
    std::filesystem::path folder_;
    std::unique_ptr<TPrivateDatabase> ownDatabase_;
    // The PostgreSQL database served: its own or another server's.
    const TPrivateDatabase* postgres_ = nullptr;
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
