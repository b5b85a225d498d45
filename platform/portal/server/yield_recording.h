// Keeping the yield counters (yield_counting.h) in step with the stored test
// results: one result as it is stored, in the same transaction, or every
// stored result at once when a database gets the counters.
#pragma once

#include "platform/portal/server/yield_counting.h"
#include "platform/portal/server/yield_sql.h"
#include "records/epm_records.h"

namespace ostrel {

// Counts a test result in two steps: made before the result is stored, it
// locks the board's counters and asks for their state (a store whose reads
// cost a round trip sends that with the reads of the checks before the
// insert); Count, once the result is stored, writes the counters. A result
// for a board the store does not hold is left out of the counters (it
// belongs to no kind or batch).
class TResultCounting {
public:
    TResultCounting(IYieldSql& sql, IEPM_TestResult* result);
    void Count();

private:
    IYieldSql& sql_;
    TYieldResultFacts facts_;
    std::string stationName_;
    std::string operatorName_;
    IYieldSql::TRowsLater state_;
};

// Counts a test result just stored.
void CountStoredResult(IYieldSql& sql, IEPM_TestResult* result);

// Fills the empty counters from every stored result, board by board in
// stored order, by the same rule as CountStoredResult.
void RecountYield(IYieldSql& sql);

} // namespace ostrel
