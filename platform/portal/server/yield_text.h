// The yield figures of board kinds as a plain text table, columns aligned,
// for a terminal: each kind's boards and yields, then the tests its boards
// failed first time, most failures first.
#pragma once

#include "platform/portal/server/yield_form.h"

#include <string>

namespace ostrel {

std::string YieldText(const TYieldReport& report, const TYieldForm& form);

} // namespace ostrel
