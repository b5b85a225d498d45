// The plug-in's four processes: "Configure" opens the board information
// dialog; "BoardAction", "TestAction", "UserAction" and every state query go
// to the IOstrelCommands of the object the host's context stands for.
#pragma once

namespace ostrel {

class TCommandLauncher;

// Registers "Configure", "BoardAction", "TestAction", "UserAction" in this
// order.
void RegisterOstrelProcesses(TCommandLauncher& launcher);

} // namespace ostrel
