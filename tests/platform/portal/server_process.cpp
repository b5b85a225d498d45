#include "server_process.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel::testing {

namespace {

std::string ServerBinary() {
    return std::string(OSTREL_BINARY_DIR) + "/bin/epm-server";
}

} // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (failed != 0) {
        close(output_);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
}

TChildProcess::~TChildProcess() {
    if (!waited_) {
        Signal(SIGKILL);
        Wait();
    }
    close(output_);
}

bool TChildProcess::ReadLine(std::string& line) {
    for (;;) {
        size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return true;
        }
        char buffer[4096];
        ssize_t n = read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            line = std::move(pending_);
            pending_.clear();
            return !line.empty();
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

void TChildProcess::Signal(int signal) {
    kill(pid_, signal);
}

int TChildProcess::Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

TTestServer::TTestServer() : folder_(MakeTemporaryFolder("ostrel-portal")) {
    CreateOrReuse();
}

TTestServer::TTestServer(std::filesystem::path folder)
    : folder_(std::move(folder)), keepFolder_(true) {
    std::filesystem::create_directories(folder_);
    CreateOrReuse();
}

void TTestServer::CreateOrReuse() {
    reused_ = std::filesystem::exists(Database());
    if (!reused_) {
        TChildProcess init({ServerBinary(), "--db", Database().string(), "--init-demo"});
        std::string line;
        while (init.ReadLine(line)) {
        }
        if (init.Wait() != 0) {
            throw std::runtime_error("epm-server --init-demo failed");
        }
    }
    std::ifstream file(Database().string() + ".passwords");
    std::string user;
    std::string role;
    std::string password;
    while (file >> user >> role >> password) {
        passwords_[user] = password;
    }
    Start();
}

TTestServer::~TTestServer() {
    if (server_) {
        Kill(SIGTERM);
    }
    if (!keepFolder_) {
        std::filesystem::remove_all(folder_);
    }
}

void TTestServer::Start() {
    server_ = std::make_unique<TChildProcess>(std::vector<std::string>{
        ServerBinary(), "--db", Database().string(), "--listen", "127.0.0.1:0"});
    std::string line;
    const std::string marker = "listening on http://127.0.0.1:";
    while (server_->ReadLine(line)) {
        size_t at = line.find(marker);
        if (at != std::string::npos) {
            port_ = std::stoi(line.substr(at + marker.size()));
            return;
        }
    }
    throw std::runtime_error("epm-server did not start");
}

void TTestServer::Kill(int signal) {
    server_->Signal(signal);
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
    sqlite3_busy_timeout(db, 5000);
    std::string first;
    char* error = nullptr;
    int code = sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            if (text.empty() && columns > 0 && values[0] != nullptr) {
                text = values[0];
            }
            return 0;
        },
        &first, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (code != SQLITE_OK) {
        throw std::runtime_error("SQL failed: " + message);
    }
    return first;
}

} // namespace ostrel::testing
