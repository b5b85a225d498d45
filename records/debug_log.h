// The process's debug log: diagnostic lines that are not meant for the
// operator, such as the text of every XML parse error.
#pragma once

#include <functional>
#include <string_view>

namespace ostrel {

// Receives one line at a time, without a line terminator.
using TDebugLogSink = std::function<void(std::string_view line)>;

// Writes one line to the current sink. The default sink writes nothing unless
// the environment variable OSTREL_DEBUG_LOG is set: "-" or "stderr" sends the
// lines to standard error, any other value names a file the lines are appended
// to.
void DebugLog(std::string_view line);

// Replaces the sink and returns the previous one; an empty function restores
// the default sink. Calls are serialised, so any thread may log.
TDebugLogSink SetDebugLogSink(TDebugLogSink sink);

} // namespace ostrel
