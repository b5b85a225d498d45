#include "tools/password_input.h"

#include "common/command_line.h"

#include <fstream>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace ostrel::tool {

namespace {

// A line of the standard input; from a terminal asked for and not echoed.
std::string ReadHiddenLine() {
    std::string line;
    termios saved{};
    bool terminal = isatty(STDIN_FILENO) != 0 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::cerr << "Password: " << std::flush;
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    return line;
}

} // namespace

std::string ReadPassword(const std::string& file) {
    std::string password;
    if (file.empty()) {
        return ReadHiddenLine();
    }
    std::ifstream in(file);
    if (!in) {
        throw EUsageError("cannot read the password file " + file);
    }
    std::getline(in, password);
    return password;
}

} // namespace ostrel::tool
