// Throw-away PostgreSQL databases for tests, on a private PostgreSQL server
// listening on a Unix socket in a temporary folder (private-postgres.sh):
// the one the test command started for the whole run in the build tree's
// folder, or, when a test program runs without it, one it starts on first
// use and stops when it exits.
#pragma once

#include <filesystem>
#include <string>

namespace ostrel::testing {

class TPrivateDatabase {
public:
    enum class TContent {
        Empty,
        // A copy of the demonstration database made with the server.
        Demo,
    };
    explicit TPrivateDatabase(TContent content);
    // Drops the database, closing any connection still open on it.
    ~TPrivateDatabase();
    TPrivateDatabase(const TPrivateDatabase&) = delete;
    TPrivateDatabase& operator=(const TPrivateDatabase&) = delete;

    // The libpq URI of the database (no password: the socket trusts).
    const std::string& Uri() const { return uri_; }
    // Runs SQL on the database and returns the first column of the first
    // row as text (empty when there is none).
    std::string Query(const std::string& sql) const;
    // The passwords file of the demonstration accounts ("user role
    // password" lines).
    static std::filesystem::path DemoPasswords();

private:
    std::string name_;
    std::string uri_;
};

} // namespace ostrel::testing
