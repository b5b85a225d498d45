// A small hand-made factory for the yield figures, where first-pass and
// final yield differ: two board kinds with their programmes, one open batch
// of each, two stations and two operators, over three days. It has a board
// failing a test and passing the retest, a board failing a retest too, a
// board with a programme test never run, a result of a test outside the
// board's programme, and a result that arrives last but is dated before the
// board's other results (the server's clock set back), which takes the place
// of a failing first attempt.
//
// The figures, worked out by hand from the steps below (days D0..D2):
//   kind "Main <A>" (tests Power, Clocks, =Memory), batch AB-1:
//     A1 all pass on D0; A2 fails Clocks, passes its retest (D0);
//     A3 fails Clocks, never runs =Memory (D0); A4 fails Clocks on D1,
//     but a pass of Clocks dated D0 23:30 arrives last; A5 fails =Memory,
//     passes its retest (D2).
//     5 boards tested, 2 first pass (A1, A4), 4 final pass, 1 incomplete.
//     Pareto: Clocks 2 of 5, =Memory 1 of 4, Power 0 of 5.
//   kind "Daughter B" (tests Power, Flash), batch AB-2:
//     B1 fails Power twice (D1); B2 all pass (D1); B3 passes Power and runs
//     Clocks (not in its programme), never Flash (D2).
//     3 boards tested, 1 first pass, 1 final pass, 1 incomplete.
//     Pareto: Power 1 of 3, Flash 0 of 2.
//   first attempts: station One 14 (10 passed), Two 6 (6);
//                   operator anna 11 (8), bert 9 (8).
#pragma once

#include "common/com/date_time.h"
#include "common/testing/fake_services.h"
#include "platform/portal/server/epm_service.h"
#include "platform/portal/server/portal_store.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ostrel::testing {

struct TYieldDataSet {
    // The first of the three days.
    static constexpr TDateTime kDay0 = 46000;
    static constexpr const char* kKindA = "{YIELD-KIND-A}";
    static constexpr const char* kKindB = "{YIELD-KIND-B}";
    static constexpr const char* kBatchA = "{YIELD-BATCH-A}";
    static constexpr const char* kBatchB = "{YIELD-BATCH-B}";
    static constexpr const char* kPower = "{YIELD-TEST-POWER}";
    static constexpr const char* kClocks = "{YIELD-TEST-CLOCKS}";
    static constexpr const char* kMemory = "{YIELD-TEST-MEMORY}";
    static constexpr const char* kFlash = "{YIELD-TEST-FLASH}";
    static constexpr const char* kStationOne = "{YIELD-STATION-1}";
    static constexpr const char* kStationTwo = "{YIELD-STATION-2}";
    static constexpr const char* kAnna = "{YIELD-OPERATOR-ANNA}";
    static constexpr const char* kBert = "{YIELD-OPERATOR-BERT}";

    // One stored result, in the order the results arrive.
    struct TStep {
        const char* Board;
        const char* Test;
        const char* Outcome;
        const char* Station;
        const char* Operator;
        // Day (0..2) and time of day of the result's date.
        int Day;
        int Hour;
        int Minute;
        TDateTime Date() const { return kDay0 + Day + (Hour * 60 + Minute) / 1440.0; }
    };
    static const std::vector<TStep>& Steps();

    // Board GUIDs by unique identifier ("A1".."A5", "B1".."B3").
    std::map<std::string, std::string> Boards;
};

// Stores the definitions (with the GUIDs above) and the two operators'
// accounts (password "pw"), then registers the boards and stores the first
// `steps` results (all by default) through the EPM service, setting the
// clock to each result's date first.
TYieldDataSet LoadYieldDataSet(IPortalStore& store, TEpmService& epm, FakeClock& clock,
                               size_t steps = SIZE_MAX);
// Stores one more step's result (registering its board when new).
void StoreYieldStep(TYieldDataSet& set, const TYieldDataSet::TStep& step, TEpmService& epm,
                    FakeClock& clock);

// A report as lines of text, for comparing with a table written by hand:
//   kind NAME: tested N, first pass N, final pass N, incomplete N
//     TEST: F of A first attempts failed        (the Pareto, in order)
//   batch NAME: tested N, first pass N, final pass N, incomplete N
//   station NAME: P of A first attempts passed
//   operator NAME: P of A first attempts passed
//   throughput STATION day D hh:00: N            (D counted from kDay0)
//   throughput STATION day D: N                  (over more than a week)
std::string YieldReportText(const TYieldReport& report);

// The signed-in operator a step names, as the service sees it.
TCaller YieldOperator(const char* operatorGuid);

} // namespace ostrel::testing
