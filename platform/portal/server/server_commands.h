// The three things epm-server does; each returns the process exit status.
#pragma once

#include "platform/portal/server/command_line.h"

namespace ostrel {

// Serves the database until SIGINT or SIGTERM. Prints "epm-server: listening
// on http://HOST:PORT" once it accepts connections.
int ServeCommand(const TServerCommand& command);
// Creates a new database holding the demonstration factory.
int InitDemoCommand(const TServerCommand& command);
// Adds an account; the password comes from standard input (one line).
int AddUserCommand(const TServerCommand& command);

} // namespace ostrel
