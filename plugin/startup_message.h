// Start-up messages go to the host program's ClientAPI_AddStartupMessage
// when the program exports it; otherwise nowhere.
#pragma once

#include <string_view>

namespace ostrel {

void AddStartupMessage(std::u16string_view text);

} // namespace ostrel
