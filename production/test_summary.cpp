#include "production/test_summary.h"

namespace ostrel {

namespace {
std::string Failures(int failed) {
    return std::to_string(failed) + " failure" + (failed > 1 ? "s" : "");
}

std::string SummaryText(bool hasBoard, const TTestCounters& c) {
    const int run = c.Passed + c.Failed;
    const std::string total = std::to_string(c.Total);
    if (!hasBoard) {
        return "No board selected";
    }
    if (run == 0) {
        return "None of the " + total + " tests have been run";
    }
    if (c.Passed == c.Total) {
        return "All " + total + " tests passed";
    }
    if (c.NotRun > 0 && c.Failed == 0) {
        return "Testing is incomplete. " + std::to_string(run) + " of " + total +
               " tests have been run successfully";
    }
    if (c.NotRun > 0 && c.Failed > 0) {
        return "Testing is incomplete. " + std::to_string(run) + " of " + total +
               " tests have been run with " + Failures(c.Failed);
    }
    if (c.Failed > 0) {
        return "All " + total + " tests have been run with " + Failures(c.Failed);
    }
    return {};
}
} // namespace

TTestSummary TestSummary(bool hasBoard, const TTestCounters& counters) {
    TColor color = counters.Failed > 0 ? kRed : counters.NotRun == 0 ? kGreen : kOlive;
    return {SummaryText(hasBoard, counters), color};
}

} // namespace ostrel
