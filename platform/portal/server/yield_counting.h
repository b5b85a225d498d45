// How one test result changes the yield counters: the pure rule, shared by
// the stores' inserts and by the recount that fills the counters of a
// database upgraded from a version without them.
//
// Per board and test the store keeps the earliest result (date, pass,
// station, operator) and the latest one; per board, its earliest result and
// how many tests of its kind's programme have a result, a failing first
// result or a failing latest result. Counters by day, made of those, let a
// report add up days instead of reading results:
//   board days     boards by kind, batch, day of their earliest result,
//                  programme tests with a result, any failing first result
//                  and any failing latest result;
//   test days      first attempts and first failures by kind, batch, test
//                  and day of the attempt;
//   station days   first attempts and first passes by station, kind, batch
//                  and day of the attempt, and results by station, kind,
//                  batch and day of the result (a long range's throughput);
//   operator days  first attempts and first passes by operator, kind, batch
//                  and day of the attempt;
//   station hours  results by station, kind, batch and hour.
// A result dated before a board's or a test's earliest one takes its place:
// the counts move from the old day to the new one. A result without a
// station (operator) GUID is credited to no station (operator).
#pragma once

#include "common/com/date_time.h"
#include "platform/portal/server/yield_sql.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ostrel {

enum class TYieldCounter { BoardDays, TestDays, StationDays, OperatorDays, StationHours };

struct TYieldCounterKey {
    TYieldCounter Counter;
    TSqlRow Key;
    auto operator<=>(const TYieldCounterKey&) const = default;
};

// Amounts to add to counters, by counter row (ordered, so that concurrent
// writers change shared rows in the same order); a table of fewer amounts
// uses the first ones.
using TYieldCounterAmounts = std::array<int64_t, 3>;
using TYieldCounterChanges = std::map<TYieldCounterKey, TYieldCounterAmounts>;

// What of a stored result the counters use.
struct TYieldResultFacts {
    std::string Board;
    std::string Test;
    std::string Station;
    std::string Operator;
    TDateTime Date = 0;
    bool Pass = false;
};

struct TBoardTestState {
    bool Stored = false;
    // The test was one of the board kind's programme when the board's first
    // result of it came; later results count the same way.
    bool InProgramme = false;
    TDateTime FirstDate = 0;
    bool FirstPass = false;
    std::string FirstStation;
    std::string FirstOperator;
    TDateTime LatestDate = 0;
    bool LatestPass = false;
};

struct TBoardState {
    bool Stored = false;
    std::string Kind;
    std::string Batch;
    TDateTime FirstDate = 0;
    // Tests of the kind's programme with a result, with a failing first
    // result, with a failing latest result.
    int64_t Tested = 0;
    int64_t FirstFailures = 0;
    int64_t LatestFailures = 0;
    bool operator==(const TBoardState&) const = default;
};

// Applies one result to the board's and the board-and-test's state (the
// board state's Kind and Batch set by the caller) and adds the counter
// changes it makes to changes. inProgramme: the test is one of the board
// kind's programme (used for the board's first result of the test).
void CountYieldResult(const TYieldResultFacts& result, bool inProgramme, TBoardTestState& test,
                      TBoardState& board, TYieldCounterChanges& changes);

// A result text that says the test passed ("Pass" in any letter case).
bool IsPassText(std::string_view text);

// Whole days and hours as the counters number them: counted from the
// TDateTime origin, the date rounded to the millisecond first.
int64_t DayNumber(TDateTime date);
int64_t HourNumber(TDateTime date);
// The first day (hour) not before the date.
int64_t DayNumberAtOrAfter(TDateTime date);
int64_t HourNumberAtOrAfter(TDateTime date);

// Boards spread over this many rows of the board and test day counters, so
// that concurrent writers of one kind and batch rarely wait for each other.
inline constexpr int64_t kYieldShards = 16;
int64_t YieldShardOf(std::string_view boardGuid);

} // namespace ostrel
