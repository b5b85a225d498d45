/*
 * Turns one stored test result into changes of the yield counters. CountYieldResult updates the
 * caller's board state and board-and-test state, then adds signed amounts to a change map. It
 * takes counts back when an earlier result replaces a first attempt or when a board's counter key
 * changes. The day, hour and shard helpers build the numbers in the counter keys.
 */
#include "platform/portal/server/yield_counting.h"

#include <cmath>

namespace ostrel {

namespace {

constexpr int64_t kMillisecondsPerHour = 3600000;
constexpr int64_t kWholeDayMilliseconds = 86400000;

int64_t Milliseconds(TDateTime date) {
    return std::llround(date * kMillisecondsPerDay);
}

// Integer division truncates toward zero, so for a negative value with a remainder the quotient is
// one too high and one is taken off: -5 by 3 gives -1, and -1 times 3 is -3, above -5, so the
// result is -2. The divisor is assumed positive.
int64_t FloorDivide(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Ceiling through the floor of the negation: 5 by 3 gives -FloorDivide(-5, 3) = -(-2) = 2.
int64_t CeilDivide(int64_t value, int64_t divisor) {
    return -FloorDivide(-value, divisor);
}

void Add(TYieldCounterChanges& changes, TYieldCounter counter, TSqlRow key,
         const TYieldCounterAmounts& added) {
    // A new key starts at zero amounts, because map operator[] value-initializes them. Changes to
    // the same counter row sum, so a take-back and a re-add of one row cancel to zero.
    auto& amounts = changes[TYieldCounterKey{counter, std::move(key)}];
    for (size_t i = 0; i < amounts.size(); ++i) {
        amounts[i] += added[i];
    }
}

// The key holds the board's tallies themselves, so a change in the tested count or in either
// failure flag moves the board to another row instead of changing an amount.
TSqlRow BoardDaysKey(const TBoardState& board, int64_t shard) {
    return {DayNumber(board.FirstDate),
            board.Kind,
            board.Batch,
            shard,
            board.Tested,
            int64_t{board.FirstFailures > 0},
            int64_t{board.LatestFailures > 0}};
}

// Adds (sign 1) or takes back (sign -1) a first attempt of the test.
void CountFirstAttempt(const TYieldResultFacts& result, const TBoardState& board, int64_t shard,
                       const std::string& station, const std::string& operatorGuid, TDateTime date,
                       bool pass, int64_t sign, TYieldCounterChanges& changes) {
    int64_t day = DayNumber(date);
    // Test days count attempts and failures; station and operator days count attempts and passes.
    Add(changes, TYieldCounter::TestDays, {day, board.Kind, board.Batch, result.Test, shard},
        {sign, pass ? 0 : sign, 0});
    if (!station.empty()) {
        Add(changes, TYieldCounter::StationDays, {day, station, board.Kind, board.Batch},
            {sign, pass ? sign : 0, 0});
    }
    if (!operatorGuid.empty()) {
        Add(changes, TYieldCounter::OperatorDays, {day, operatorGuid, board.Kind, board.Batch},
            {sign, pass ? sign : 0, 0});
    }
}

} // namespace

void CountYieldResult(const TYieldResultFacts& result, bool inProgramme, TBoardTestState& test,
                      TBoardState& board, TYieldCounterChanges& changes) {
    const int64_t shard = YieldShardOf(result.Board);
    if (!result.Station.empty()) {
        Add(changes, TYieldCounter::StationHours,
            {HourNumber(result.Date), result.Station, board.Kind, board.Batch}, {1, 0, 0});
        Add(changes, TYieldCounter::StationDays,
            {DayNumber(result.Date), result.Station, board.Kind, board.Batch}, {0, 0, 1});
    }
    const bool boardWasStored = board.Stored;
    // Taken before any state changes, so the board's old row can be taken back below.
    const TSqlRow oldBoardKey = boardWasStored ? BoardDaysKey(board, shard) : TSqlRow();

    if (!test.Stored) {
        test = {/*Stored=*/true, inProgramme,     result.Date, result.Pass,
                result.Station,  result.Operator, result.Date, result.Pass};
        CountFirstAttempt(result, board, shard, result.Station, result.Operator, result.Date,
                          result.Pass, 1, changes);
        // Only programme tests change the board's tallies; InProgramme is fixed here from the
        // first result and reused for later results.
        if (inProgramme) {
            board.Tested += 1;
            board.FirstFailures += result.Pass ? 0 : 1;
            board.LatestFailures += result.Pass ? 0 : 1;
        }
    } else {
        if (result.Date < test.FirstDate) {
            CountFirstAttempt(result, board, shard, test.FirstStation, test.FirstOperator,
                              test.FirstDate, test.FirstPass, -1, changes);
            CountFirstAttempt(result, board, shard, result.Station, result.Operator, result.Date,
                              result.Pass, 1, changes);
            if (test.InProgramme) {
                // The failure count moves by the difference: an old failing first result replaced
                // by a passing one gives 0 - 1 = -1.
                board.FirstFailures += int64_t{!result.Pass} - int64_t{!test.FirstPass};
            }
            test.FirstDate = result.Date;
            test.FirstPass = result.Pass;
            test.FirstStation = result.Station;
            test.FirstOperator = result.Operator;
        }
        // Of two results with the same date, the one stored later is the
        // latest.
        if (result.Date >= test.LatestDate) {
            if (test.InProgramme) {
                board.LatestFailures += int64_t{!result.Pass} - int64_t{!test.LatestPass};
            }
            test.LatestDate = result.Date;
            test.LatestPass = result.Pass;
        }
    }

    if (!boardWasStored || result.Date < board.FirstDate) {
        board.FirstDate = result.Date;
    }
    board.Stored = true;
    TSqlRow newBoardKey = BoardDaysKey(board, shard);
    // An unchanged key leaves the board days counters as they are; otherwise the board moves, one
    // off the old row and one onto the new.
    if (boardWasStored && newBoardKey == oldBoardKey) {
        return;
    }
    if (boardWasStored) {
        Add(changes, TYieldCounter::BoardDays, oldBoardKey, {-1, 0, 0});
    }
    Add(changes, TYieldCounter::BoardDays, std::move(newBoardKey), {1, 0, 0});
}

bool IsPassText(std::string_view text) {
    constexpr std::string_view kPass = "pass";
    if (text.size() != kPass.size()) {
        return false;
    }
    // Only ASCII A to Z are folded to lower case.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kPass[i]) {
            return false;
        }
    }
    return true;
}

int64_t DayNumber(TDateTime date) {
    return FloorDivide(Milliseconds(date), kWholeDayMilliseconds);
}

int64_t HourNumber(TDateTime date) {
    return FloorDivide(Milliseconds(date), kMillisecondsPerHour);
}

int64_t DayNumberAtOrAfter(TDateTime date) {
    return CeilDivide(Milliseconds(date), kWholeDayMilliseconds);
}

int64_t HourNumberAtOrAfter(TDateTime date) {
    return CeilDivide(Milliseconds(date), kMillisecondsPerHour);
}

int64_t YieldShardOf(std::string_view boardGuid) {
    // FNV-1a: the same shard for a board in every process and version.
    uint64_t hash = 14695981039346656037ull;
    for (char c : boardGuid) {
        // Bytes are hashed as unsigned char, so the shard does not depend on whether char is
        // signed. The unsigned remainder keeps the result in 0 to kYieldShards - 1.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<int64_t>(hash % kYieldShards);
}

} // namespace ostrel
