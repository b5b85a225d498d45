// The yield report read from the counters (yield_tables.h) and the
// definitions, for a range of whole days and hours: a day (hour) counts when
// it starts at or after the day (hour) holding From and before To. A board
// is complete when its results cover as many tests of its kind's programme
// as the programme has at the time of reading.
#pragma once

#include "platform/portal/server/yield_report.h"
#include "platform/portal/server/yield_sql.h"

namespace ostrel {

// Reads everything through sql, which the caller keeps in one snapshot.
TYieldReport ReadYieldReport(IYieldSql& sql, const TYieldQuery& query);

} // namespace ostrel
