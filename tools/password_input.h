// How ostrel-tool's portal commands read the account's password: the first
// line of a file, else a line of the standard input, asked for without echo
// on a terminal.
#pragma once

#include <string>

namespace ostrel::tool {

// Throws EUsageError when the file cannot be read.
std::string ReadPassword(const std::string& file);

} // namespace ostrel::tool
