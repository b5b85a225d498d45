// The rule that turns one test result into changes of the yield counters:
// days and hours as the counters number them, what counts as a pass, and
// where the counts go when results come in and out of order.
#include "platform/portal/server/yield_counting.h"

#include <gtest/gtest.h>
#include <set>

namespace ostrel {
namespace {

TEST(YieldCountingTest, DaysAndHoursAreWholeAndRoundedToTheMillisecond) {
    struct Case {
        TDateTime Date;
        int64_t Day, Hour, DayAtOrAfter, HourAtOrAfter;
    };
    const Case kCases[] = {
        {46000, 46000, 46000 * 24, 46000, 46000 * 24},
        // Ten o'clock, whatever the rounding of 10 / 24 in binary.
        {46000 + 10 / 24.0, 46000, 46000 * 24 + 10, 46001, 46000 * 24 + 10},
        {46000 + 10 / 24.0 - 1e-12, 46000, 46000 * 24 + 10, 46001, 46000 * 24 + 10},
        {46000.999999, 46000, 46000 * 24 + 23, 46001, 46001 * 24},
        {-0.25, -1, -6, 0, -6},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Date);
        EXPECT_EQ(DayNumber(c.Date), c.Day);
        EXPECT_EQ(HourNumber(c.Date), c.Hour);
        EXPECT_EQ(DayNumberAtOrAfter(c.Date), c.DayAtOrAfter);
        EXPECT_EQ(HourNumberAtOrAfter(c.Date), c.HourAtOrAfter);
    }
}

TEST(YieldCountingTest, OnlyPassInAnyLetterCaseIsAPass) {
    for (const char* pass : {"Pass", "pass", "PASS"}) {
        EXPECT_TRUE(IsPassText(pass)) << pass;
    }
    for (const char* other : {"Fail", "Passed", "Pas", "", "Incomplete", " Pass"}) {
        EXPECT_FALSE(IsPassText(other)) << other;
    }
}

// The amounts of the changes, by counter and key, without those of zero.
TYieldCounterChanges NonZero(const TYieldCounterChanges& changes) {
    TYieldCounterChanges kept;
    for (const auto& [key, amounts] : changes) {
        if (amounts != TYieldCounterAmounts{}) {
            kept.emplace(key, amounts);
        }
    }
    return kept;
}

TEST(YieldCountingTest, AnEarlierResultMovesTheFirstAttemptAndTheBoard) {
    TBoardState board;
    board.Kind = "K";
    board.Batch = "B";
    TBoardTestState test;
    const int64_t shard = YieldShardOf("{BOARD}");
    TYieldCounterChanges first;
    CountYieldResult({"{BOARD}", "T", "S1", "O1", 100.5, /*Pass=*/false}, /*inProgramme=*/true,
                     test, board, first);
    EXPECT_EQ(board.Tested, 1);
    EXPECT_EQ(board.FirstFailures, 1);
    EXPECT_EQ(board.LatestFailures, 1);
    using enum TYieldCounter;
    const TYieldCounterChanges expectedFirst = {
        {{BoardDays, {int64_t{100}, "K", "B", shard, int64_t{1}, int64_t{1}, int64_t{1}}},
         {1, 0, 0}},
        {{TestDays, {int64_t{100}, "K", "B", "T", shard}}, {1, 1, 0}},
        // The first attempt and the result, on one row of the station's day.
        {{StationDays, {int64_t{100}, "S1", "K", "B"}}, {1, 0, 1}},
        {{OperatorDays, {int64_t{100}, "O1", "K", "B"}}, {1, 0, 0}},
        {{StationHours, {int64_t{100 * 24 + 12}, "S1", "K", "B"}}, {1, 0, 0}},
    };
    EXPECT_EQ(first, expectedFirst);

    // A pass dated the day before: the first attempt and the board move to
    // day 99; the latest result stays the failure of day 100.
    TYieldCounterChanges earlier;
    CountYieldResult({"{BOARD}", "T", "S2", "O2", 99.25, /*Pass=*/true}, /*inProgramme=*/true, test,
                     board, earlier);
    EXPECT_EQ(test.FirstDate, 99.25);
    EXPECT_EQ(test.LatestDate, 100.5);
    EXPECT_EQ(board.FirstDate, 99.25);
    EXPECT_EQ(board.FirstFailures, 0);
    EXPECT_EQ(board.LatestFailures, 1);
    const TYieldCounterChanges expectedEarlier = {
        {{BoardDays, {int64_t{100}, "K", "B", shard, int64_t{1}, int64_t{1}, int64_t{1}}},
         {-1, 0, 0}},
        {{BoardDays, {int64_t{99}, "K", "B", shard, int64_t{1}, int64_t{0}, int64_t{1}}},
         {1, 0, 0}},
        {{TestDays, {int64_t{100}, "K", "B", "T", shard}}, {-1, -1, 0}},
        {{TestDays, {int64_t{99}, "K", "B", "T", shard}}, {1, 0, 0}},
        // The first attempt moves; the result of day 100 stays counted there.
        {{StationDays, {int64_t{100}, "S1", "K", "B"}}, {-1, 0, 0}},
        {{StationDays, {int64_t{99}, "S2", "K", "B"}}, {1, 1, 1}},
        {{OperatorDays, {int64_t{100}, "O1", "K", "B"}}, {-1, 0, 0}},
        {{OperatorDays, {int64_t{99}, "O2", "K", "B"}}, {1, 1, 0}},
        {{StationHours, {int64_t{99 * 24 + 6}, "S2", "K", "B"}}, {1, 0, 0}},
    };
    EXPECT_EQ(NonZero(earlier), expectedEarlier);

    // A later retest that passes: only the latest result, the hour and the
    // day's results change.
    TYieldCounterChanges retest;
    CountYieldResult({"{BOARD}", "T", "S1", "O1", 101.0, /*Pass=*/true}, /*inProgramme=*/true, test,
                     board, retest);
    EXPECT_EQ(board.LatestFailures, 0);
    const TYieldCounterChanges expectedRetest = {
        {{BoardDays, {int64_t{99}, "K", "B", shard, int64_t{1}, int64_t{0}, int64_t{1}}},
         {-1, 0, 0}},
        {{BoardDays, {int64_t{99}, "K", "B", shard, int64_t{1}, int64_t{0}, int64_t{0}}},
         {1, 0, 0}},
        {{StationDays, {int64_t{101}, "S1", "K", "B"}}, {0, 0, 1}},
        {{StationHours, {int64_t{101 * 24}, "S1", "K", "B"}}, {1, 0, 0}},
    };
    EXPECT_EQ(NonZero(retest), expectedRetest);
}

TEST(YieldCountingTest, ATestOutsideTheProgrammeLeavesTheBoardsProgressAlone) {
    TBoardState board;
    board.Kind = "K";
    TBoardTestState test;
    TYieldCounterChanges changes;
    CountYieldResult({"{BOARD}", "X", "S1", "O1", 100.5, /*Pass=*/false}, /*inProgramme=*/false,
                     test, board, changes);
    EXPECT_EQ(std::tie(board.Tested, board.FirstFailures, board.LatestFailures),
              std::tuple(0, 0, 0));
    EXPECT_TRUE(board.Stored);
    EXPECT_FALSE(test.InProgramme);
    // The station still counts the attempt and the result.
    const int64_t shard = YieldShardOf("{BOARD}");
    EXPECT_EQ((changes[{TYieldCounter::StationDays, {int64_t{100}, "S1", "K", ""}}]),
              (TYieldCounterAmounts{1, 0, 1}));
    EXPECT_EQ((changes[{TYieldCounter::BoardDays,
                        {int64_t{100}, "K", "", shard, int64_t{0}, int64_t{0}, int64_t{0}}}]),
              (TYieldCounterAmounts{1, 0, 0}));
}

TEST(YieldCountingTest, AResultWithoutStationOrOperatorIsCreditedToNeither) {
    TBoardState board;
    board.Kind = "K";
    TBoardTestState test;
    TYieldCounterChanges changes;
    CountYieldResult({"{BOARD}", "T", "", "", 100.5, /*Pass=*/true}, /*inProgramme=*/true, test,
                     board, changes);
    std::set<TYieldCounter> counted;
    for (const auto& [key, amounts] : changes) {
        counted.insert(key.Counter);
    }
    EXPECT_EQ(counted, (std::set{TYieldCounter::BoardDays, TYieldCounter::TestDays}));
    EXPECT_EQ(board.Tested, 1);
}

} // namespace
} // namespace ostrel
