// The yield figures as CSV for spreadsheets: one block per table (board
// kinds, first-time failures, batches, stations, operators, throughput),
// each with its own header row, blocks apart by an empty line.
#pragma once

#include "platform/portal/server/yield_form.h"

#include <string>
#include <string_view>

namespace ostrel {

// A field in double quotes, inner quotes doubled. A field a spreadsheet
// would take for a formula (starting with =, +, -, @, tab or carriage
// return) gets a leading apostrophe first.
std::string CsvField(std::string_view text);

std::string YieldCsv(const TYieldReport& report, const TYieldForm& form);

} // namespace ostrel
