// Runs a program for a test and collects its exit code and both output
// streams; arguments go to the program as they are, no shell in between.
#pragma once

#include "tests/loaders/scratch_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace ostrel::testing {

struct TProcessResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// program is found on the PATH unless it contains a "/".
inline TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    TScratchFolder folder;
    const std::string outPath = folder.PathOf("stdout");
    const std::string errPath = folder.PathOf("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.ExitCode = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    result.Out = TScratchFolder::Read(outPath);
    result.Err = TScratchFolder::Read(errPath);
    return result;
}

// ostrel-tool of this build.
inline TProcessResult RunOstrelTool(const std::vector<std::string>& args) {
    return RunProgram(std::string(OSTREL_BINARY_DIR) + "/bin/ostrel-tool", args);
}

} // namespace ostrel::testing
