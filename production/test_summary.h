// The one-line testing status of a board's programme and its colour.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

struct TColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor kGreen{0, 128, 0};
inline constexpr TColor kRed{255, 0, 0};
inline constexpr TColor kOlive{128, 128, 0};
inline constexpr TColor kGrey{144, 144, 144};

// Outcome counters of one programme refill.
struct TTestCounters {
    int NotRun = 0;
    int Failed = 0;
    int Passed = 0;
    int Total = 0;
};

struct TTestSummary {
    std::string Text;
    TColor Color;
};

// Red when a test failed; otherwise green when every test has run, olive when
// some have not.
TTestSummary TestSummary(bool hasBoard, const TTestCounters& counters);

} // namespace ostrel
