// The yield page: a form for the range, board kind and batch; the kinds'
// first-pass and final yield; each kind's tests by first-time failures as a
// bar chart; batches worst first; stations and operators; and each station's
// results per hour (per day over more than a week) as a line chart. Charts are SVG drawn here,
// readable without scripts, in print and at a phone's width. Kinds, tests, batches and stations
// link to their record pages.
#pragma once

#include "platform/portal/server/yield_form.h"

#include <string>
#include <vector>

namespace ostrel {

std::string YieldPage(const TYieldReport& report, const TYieldForm& form,
                      const TYieldChoices& choices);

// The SVG bar chart of a kind's tests by first-time failures.
std::string ParetoChart(const TKindYield& kind);
// The SVG line chart of each station's results per period over the range.
std::string ThroughputChart(const std::vector<TThroughputPoint>& points, TThroughputPeriod period,
                            TDateTime from, TDateTime to);

} // namespace ostrel
