/*
 * Starts an epm-server child for each test over a demonstration database and tears it down
 * afterwards. Each constructor first prepares the store: an SQLite file copied from the run's
 * shared copy or made with --init-demo, or a PostgreSQL database either owned or borrowed from
 * another server. ReadPasswordsAndStart then loads the demo accounts, and Start launches the
 * server and reads its output until it prints its port. postgres_ chooses the store in
 * PasswordsFile, DatabaseArgument and Query; the destructor stops the child and removes the folder
 * unless it is kept.
 */
#include "tests/support/test_server.h"

#include "tests/support/scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sqlite3.h>
#include <stdexcept>

namespace ostrel::testing {

namespace {

std::string ServerBinary() {
    return BuiltProgram("epm-server");
}

std::filesystem::path PasswordsOf(const std::filesystem::path& database) {
    return database.string() + ".passwords";
}

} // namespace

std::string StoreKindName(TStoreKind kind) {
    return kind == TStoreKind::Sqlite ? "Sqlite" : "Postgres";
}

TTestServer::TTestServer(TStoreKind kind)
    : kind_(kind), folder_(MakeTemporaryFolder("ostrel-portal")) {
    if (kind == TStoreKind::Postgres) {
        // Here postgres_ points into ownDatabase_. A server made with Beside copies only the
        // pointer, so the first server must outlive it.
        ownDatabase_ = std::make_unique<TPrivateDatabase>(TPrivateDatabase::TContent::Demo);
        postgres_ = ownDatabase_.get();
        ReadPasswordsAndStart();
        return;
    }
    const char* demo = std::getenv(kDemoPortalVariable);
    // An unset variable and an empty one both fall back to building the database here.
    if (demo != nullptr && *demo != '\0') {
        std::filesystem::copy_file(demo, Database());
        std::filesystem::copy_file(PasswordsOf(demo), PasswordsOf(Database()));
    } else {
        CreateDemoDatabase();
    }
    ReadPasswordsAndStart();
}

TTestServer::TTestServer(const TTestServer& first, std::filesystem::path folder)
    : kind_(first.kind_), folder_(std::move(folder)), postgres_(first.postgres_) {
    ReadPasswordsAndStart();
}

std::unique_ptr<TTestServer> TTestServer::Beside(const TTestServer& first) {
    if (first.kind_ != TStoreKind::Postgres) {
        throw std::logic_error("only a PostgreSQL database is served by two servers");
    }
    return std::unique_ptr<TTestServer>(
        new TTestServer(first, MakeTemporaryFolder("ostrel-portal")));
}

TTestServer::TTestServer(std::filesystem::path folder)
    : folder_(std::move(folder)), keepFolder_(true) {
    std::filesystem::create_directories(folder_);
    reused_ = std::filesystem::exists(Database());
    if (!reused_) {
        CreateDemoDatabase();
    }
    ReadPasswordsAndStart();
}

void TTestServer::CreateDemoDatabase() {
    TChildProcess init({ServerBinary(), "--db", Database().string(), "--init-demo"});
    std::string line;
    // The output is drained so the child never blocks on a full pipe before it exits.
    while (init.ReadLine(line)) {
    }
    if (init.Wait() != 0) {
        throw std::runtime_error("epm-server --init-demo failed");
    }
}

std::filesystem::path TTestServer::PasswordsFile() const {
    return postgres_ ? TPrivateDatabase::DemoPasswords() : PasswordsOf(Database());
}

std::string TTestServer::DatabaseArgument() const {
    return postgres_ ? postgres_->Uri() : Database().string();
}

std::string TTestServer::Query(const std::string& sql) const {
    return postgres_ ? postgres_->Query(sql) : QueryDatabase(Database(), sql);
}

size_t TTestServer::CountStoredResults(const std::set<std::string>& guids) const {
    if (guids.empty()) {
        return 0;
    }
    std::string list;
    for (const auto& guid : guids) {
        // GUIDs as the server hands them out: braces, hex digits and dashes.
        if (guid.find('\'') != std::string::npos) {
            throw std::invalid_argument("not a GUID: " + guid);
        }
        // Example: the set {"{a}", "{b}"} gives '{a}','{b}'.
        list += (list.empty() ? "'" : ",'") + guid + "'";
    }
    return std::stoul(Query("SELECT COUNT(*) FROM EPM_TestResult WHERE GUID IN (" + list + ")"));
}

void TTestServer::ReadPasswordsAndStart() {
    std::ifstream file(PasswordsFile());
    std::string user;
    std::string role;
    std::string password;
    // Reads whitespace-separated triples and drops the role; a later line for the same user
    // replaces the earlier password. A missing file gives no passwords, and Password then throws
    // std::out_of_range.
    while (file >> user >> role >> password) {
        passwords_[user] = password;
    }
    Start();
}

TTestServer::~TTestServer() {
    if (server_) {
        Kill(keepFolder_ ? SIGTERM : SIGKILL);
    }
    if (!keepFolder_) {
        // The cache library of the test may still be replacing a file in
        // the folder; a destructor must not throw for it.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void TTestServer::Start() {
    server_ = std::make_unique<TChildProcess>(std::vector<std::string>{
        ServerBinary(), "--db", DatabaseArgument(), "--listen", "127.0.0.1:0"});
    std::string line;
    const std::string marker = "listening on http://127.0.0.1:";
    while (server_->ReadLine(line)) {
        size_t at = line.find(marker);
        if (at != std::string::npos) {
            port_ = std::stoi(line.substr(at + marker.size()));
            return;
        }
    }
    // Reached when the output ends before the marker line appears.
    throw std::runtime_error("epm-server did not start");
}

void TTestServer::Kill(int signal) {
    server_->Signal(signal);
    // Reaping before reset marks the child as waited for, so the TChildProcess destructor sends no
    // SIGKILL afterwards.
    server_->Wait();
    server_.reset();
}

std::string TTestServer::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string QueryDatabase(const std::filesystem::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + database.string());
    }
    // Waits up to 5000 ms for a lock that the running server may hold.
    sqlite3_busy_timeout(db, 5000);
    std::string first;
    char* error = nullptr;
    int code = sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            // Only the first row's first non-NULL value of column one is kept; later rows are
            // still visited but change nothing.
            if (text.empty() && columns > 0 && values[0] != nullptr) {
                text = values[0];
            }
            return 0;
        },
        &first, &error);
    // The error text is copied before sqlite3_free releases it.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK) {
        throw std::runtime_error("SQL failed: " + message);
    }
    return first;
}

} // namespace ostrel::testing
