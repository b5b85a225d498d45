/*
 * Starts child processes with posix_spawn for tests, in two ways. RunProgram redirects standard
 * input, output and error to files in a scratch folder and waits for the exit. Only then does it
 * read both output files back, so a large output cannot block the child. TChildProcess instead
 * keeps the child running with its standard output on a pipe; ReadLine cuts what it reads into
 * lines through a pending buffer. Wait records that the child was reaped, and the destructor kills
 * and reaps it only when nobody did.
 */
#include "tests/support/program.h"

#include "tests/support/scratch_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel::testing {

TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input) {
    TScratchFolder folder("ostrel-run");
    // Empty input means /dev/null, so a child reading standard input sees end of file at once.
    const std::string inPath = input.empty() ? "/dev/null" : folder.Write("stdin", input);
    const std::string outPath = folder.PathOf("stdout");
    const std::string errPath = folder.PathOf("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    TProcessResult result;
    pid_t pid = 0;
    // posix_spawnp searches PATH when the name has no slash. If the spawn fails or a signal ends
    // the child, ExitCode keeps its -1 default; the output files are still read, and a file the
    // child never created reads as empty.
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.ExitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    result.Out = ReadWholeFile(outPath);
    result.Err = ReadWholeFile(errPath);
    return result;
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string BuiltProgram(const std::string& name) {
    return std::string(OSTREL_BINARY_DIR) + "/bin/" + name;
}

TProcessResult RunOstrelTool(const std::vector<std::string>& args, const std::string& input) {
    return RunProgram(BuiltProgram("ostrel-tool"), args, input);
}

TChildProcess::TChildProcess(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the write end as standard output and closes both original descriptors. Once
    // the parent closes its own write end, the child is the pipe's only writer, so read sees end
    // of file when the child exits.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Unlike RunProgram, posix_spawn does no PATH search, so arguments[0] must name the file
    // itself.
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
        // At end of file or on a read error, whatever partial line remains is returned. Example:
        // output "a\nb" yields "a", then "b", then false.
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
    // Example: a child ended by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace ostrel::testing
