// Running programs for tests: one run to its end with its exit code and both
// output streams collected, or a running program whose standard output is
// read line by line. Arguments go to the program as they are, no shell in
// between; the program inherits the test's environment.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ostrel::testing {

struct TProcessResult {
    // -1 when the program could not be started or a signal ended it.
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs program with args and input on its standard input (empty: nothing)
// to its end. program is found on the PATH unless it contains a "/".
TProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = "");

// The lines of a program's output (or of a query's answer) that are not
// empty, in order.
std::vector<std::string> NonEmptyLines(const std::string& text);

// A program of this build's bin/ folder.
std::string BuiltProgram(const std::string& name);

// ostrel-tool of this build.
TProcessResult RunOstrelTool(const std::vector<std::string>& args, const std::string& input = "");

// A running program with its standard output on a pipe; killed (SIGKILL)
// and waited for on destruction unless waited for already.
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

} // namespace ostrel::testing
