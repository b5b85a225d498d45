/*
 * Creates and drops throw-away PostgreSQL databases on a private server reached through a Unix
 * socket folder. ServerFolder picks that folder: the shared one when its socket file exists, or
 * else a function-local static TOwnServer started on the first call and stopped at program exit.
 * UriOf builds socket URIs into that folder, and Run opens a new connection for each statement. So
 * TPrivateDatabase holds only a name and a URI; it creates and later drops its database through
 * the maintenance database postgres.
 */
#include "tests/support/private_postgres.h"

#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"

#include <atomic>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace ostrel::testing {

namespace {

std::string Script() {
    return std::string(OSTREL_SOURCE_DIR) + "/tests/support/private-postgres.sh";
}

// A server started by this program, stopped when it exits.
class TOwnServer {
public:
    // The script gets the new folder and the built epm-server path; a nonzero exit throws with the
    // script's standard error in the message.
    TOwnServer() : folder_(MakeTemporaryFolder("ostrel-pg")) {
        TProcessResult started =
            RunProgram(Script(), {"start", folder_.string(), BuiltProgram("epm-server")});
        if (started.ExitCode != 0) {
            throw std::runtime_error("the private PostgreSQL server did not start: " + started.Err);
        }
    }
    ~TOwnServer() { RunProgram(Script(), {"stop", folder_.string()}); }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

std::filesystem::path ServerFolder() {
    const std::filesystem::path run(OSTREL_PRIVATE_POSTGRES_DIR);
    // The presence of PostgreSQL's socket file for port 5432 decides whether the shared server is
    // running.
    if (std::filesystem::exists(run / ".s.PGSQL.5432")) {
        return run;
    }
    // A function-local static is made once, on the first call, and destroyed at program exit; its
    // destructor stops the server.
    static TOwnServer server;
    return server.Folder();
}

std::string UriOf(const std::string& database) {
    return "postgresql:///" + database + "?host=" + ServerFolder().string() + "&user=ostrel";
}

std::string Run(const std::string& uri, const std::string& sql) {
    std::unique_ptr<PGconn, void (*)(PGconn*)> connection(PQconnectdb(uri.c_str()), &PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect to " + uri + ": " +
                                 PQerrorMessage(connection.get()));
    }
    std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(connection.get(), sql.c_str()),
                                                          &PQclear);
    ExecStatusType status = PQresultStatus(result.get());
    // Both a command without rows and a query returning rows count as success.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error("SQL failed: " + std::string(PQerrorMessage(connection.get())));
    }
    // Commands, zero rows and a NULL first value all give the same empty string.
    if (status != PGRES_TUPLES_OK || PQntuples(result.get()) == 0 ||
        PQgetisnull(result.get(), 0, 0)) {
        return {};
    }
    return PQgetvalue(result.get(), 0, 0);
}

} // namespace

TPrivateDatabase::TPrivateDatabase(TContent content) {
    static std::atomic<int> made{0};
    // The process id plus a per-process counter keeps names apart across test programs sharing one
    // server, e.g. portal_4711_0, then portal_4711_1.
    name_ = "portal_" + std::to_string(getpid()) + "_" + std::to_string(made++);
    Run(UriOf("postgres"),
        "CREATE DATABASE " + name_ + (content == TContent::Demo ? " TEMPLATE ostrel_demo" : ""));
    uri_ = UriOf(name_);
}

TPrivateDatabase::~TPrivateDatabase() {
    try {
        Run(UriOf("postgres"), "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
        // The server is gone already: its folder goes with the database.
    }
}

std::string TPrivateDatabase::Query(const std::string& sql) const {
    return Run(uri_, sql);
}

std::filesystem::path TPrivateDatabase::DemoPasswords() {
    return ServerFolder() / "demo.passwords";
}

} // namespace ostrel::testing
