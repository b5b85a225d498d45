// Where the host shows start-up messages: the program's exported
// ClientAPI_AddStartupMessage hands them to the sink set here.
#pragma once

#include <QString>
#include <functional>

namespace ostrel {

// Null: messages are dropped.
void SetStartupMessageSink(std::function<void(const QString&)> sink);
void ShowStartupMessage(const QString& text);

} // namespace ostrel
