// How the yield pages, the CSV and the command line write a share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ostrel {

// part of whole in percent with one decimal ("87.5"); empty when whole is 0.
inline std::string PercentText(int64_t part, int64_t whole) {
    if (whole == 0) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

} // namespace ostrel
