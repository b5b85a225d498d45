// Keeping the yield counters (yield_counting.h) in step with the stored test
// results: one result as it is stored, in the same transaction, or every
// stored result at once when a database gets the counters.
#pragma once

#include "platform/portal/server/yield_sql.h"
#include "records/epm_records.h"

namespace ostrel {

// Counts a test result just stored. A result for a board the store does not
// hold is left out of the counters (it belongs to no kind or batch).
void CountStoredResult(IYieldSql& sql, IEPM_TestResult* result);

// Fills the empty counters from every stored result, board by board in
// stored order, by the same rule as CountStoredResult.
void RecountYield(IYieldSql& sql);

} // namespace ostrel
