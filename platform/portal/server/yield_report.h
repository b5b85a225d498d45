// The production figures a manager reads off the portal: first-pass and final
// yield by board kind, batch, station and operator, the tests that fail first
// most often, and the results each station records per hour (per day over
// more than a week). The stores keep the counts these are made of up to date
// as results arrive, so a report reads counters, not every result.
#pragma once

#include "common/com/date_time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

// What a report covers. A board belongs to the range of its earliest result
// (by the result's stored date), so consecutive ranges count each board once;
// a first attempt belongs to the range of its own date, and throughput counts
// the results dated in the range. The kind and batch filters apply to all.
struct TYieldQuery {
    // Inclusive.
    TDateTime From = 0;
    // Exclusive.
    TDateTime To = 0;
    // Empty: every board kind.
    std::string BoardKindGuid;
    // Empty: every assembly batch.
    std::string BatchGuid;
};

// Boards of one group. A board is complete when every test of its kind's
// programme has a result. It passes first time when, in addition, the
// earliest result of every such test is a pass (a later retest does not
// rescue a first failure); it passes finally when the latest result of every
// such test is a pass.
struct TBoardYield {
    int64_t Tested = 0;
    int64_t FirstPass = 0;
    int64_t FinalPass = 0;
    int64_t Incomplete = 0;
};

// A test of a kind's programme with how many boards failed its first attempt.
struct TTestFailures {
    std::string TestGuid;
    std::string TestName;
    int64_t FirstFailures = 0;
    // Boards that ran the test at all.
    int64_t FirstAttempts = 0;
};

struct TKindYield {
    std::string KindGuid;
    std::string KindName;
    TBoardYield Boards;
    // The kind's tests with at least one first attempt, most first-time
    // failures first.
    std::vector<TTestFailures> Pareto;
};

struct TBatchYield {
    std::string BatchGuid;
    std::string BatchName;
    std::string KindGuid;
    TBoardYield Boards;
};

// First attempts of tests (one per board and test: its earliest result)
// credited to the station or operator that recorded them.
struct TAttemptYield {
    std::string Guid;
    std::string Name;
    int64_t FirstAttempts = 0;
    int64_t FirstPasses = 0;
};

// The time a throughput point counts the results of: an hour, or over a
// range of more than a week, whose hours would be too many to tell apart on a
// chart, a day.
enum class TThroughputPeriod { Hour, Day };

inline constexpr TDateTime kLongestHourlyThroughputRange = 7;

inline TThroughputPeriod ThroughputPeriodOf(const TYieldQuery& query) {
    return query.To - query.From > kLongestHourlyThroughputRange ? TThroughputPeriod::Day
                                                                 : TThroughputPeriod::Hour;
}

// The period's length in days.
inline TDateTime LengthOf(TThroughputPeriod period) {
    return period == TThroughputPeriod::Day ? 1.0 : 1.0 / 24;
}

// What the throughput of a period is called on a page or in a file.
inline const char* ThroughputHeading(TThroughputPeriod period) {
    return period == TThroughputPeriod::Day ? "Results per day" : "Results per hour";
}

// Results one station stored in one period: all of the period's results (a
// day's are its total, not an hourly average, so that a station working one
// shift shows what the shift did).
struct TThroughputPoint {
    std::string StationGuid;
    std::string StationName;
    // The start of the hour or day.
    TDateTime Start = 0;
    int64_t Results = 0;
};

struct TYieldReport {
    // Ordered by kind name.
    std::vector<TKindYield> Kinds;
    // Lowest first-pass yield first.
    std::vector<TBatchYield> Batches;
    // Ordered by name.
    std::vector<TAttemptYield> Stations;
    std::vector<TAttemptYield> Operators;
    TThroughputPeriod ThroughputPeriod = TThroughputPeriod::Hour;
    // By station, then period; periods without results are left out.
    std::vector<TThroughputPoint> Throughput;
};

} // namespace ostrel
