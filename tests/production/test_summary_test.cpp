// Every row of the testing status table and its colour.
#include "production/test_summary.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TestSummaryTest, TextsAndColoursInTableOrder) {
    struct Case {
        bool HasBoard;
        TTestCounters Counters; // not run, failed, passed, total
        const char* Text;
        TColor Color;
    };
    const Case kCases[] = {
        {false, {4, 0, 0, 4}, "No board selected", kOlive},
        {false, {0, 0, 0, 0}, "No board selected", kGreen},
        {true, {0, 0, 0, 0}, "None of the 0 tests have been run", kGreen},
        {true, {3, 0, 0, 3}, "None of the 3 tests have been run", kOlive},
        {true, {0, 0, 5, 5}, "All 5 tests passed", kGreen},
        {true,
         {2, 0, 3, 5},
         "Testing is incomplete. 3 of 5 tests have been run successfully",
         kOlive},
        {true,
         {3, 2, 5, 10},
         "Testing is incomplete. 7 of 10 tests have been run with 2 failures",
         kRed},
        {true,
         {1, 1, 1, 3},
         "Testing is incomplete. 2 of 3 tests have been run with 1 failure",
         kRed},
        {true, {0, 1, 4, 5}, "All 5 tests have been run with 1 failure", kRed},
        {true, {0, 3, 0, 3}, "All 3 tests have been run with 3 failures", kRed},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        TTestSummary summary = TestSummary(c.HasBoard, c.Counters);
        EXPECT_EQ(summary.Text, c.Text);
        EXPECT_EQ(summary.Color, c.Color);
    }
}

TEST(TestSummaryTest, CountersThatFitNoRowGiveEmptyText) {
    // Passed short of the total with nothing failed or left to run cannot come
    // from a refill, but the summary still answers.
    TTestSummary summary = TestSummary(true, {0, 0, 2, 3});
    EXPECT_EQ(summary.Text, "");
    EXPECT_EQ(summary.Color, kGreen);
}

} // namespace
} // namespace ostrel
