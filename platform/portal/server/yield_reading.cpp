/*
 * Reads the yield report from the counter tables and the current definitions, all through one
 * IYieldSql. ReadYieldReport first loads each kind's programme and the name maps. It then sums
 * board progress, first attempts per test, per station and per operator over the day range, and
 * finally results per day or per hour. The filter built by FilterOf limits each counter query to
 * the range and to the chosen kind and batch. Each list is sorted before it is returned.
 */
#include "platform/portal/server/yield_reading.h"

#include "platform/portal/server/yield_counting.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace ostrel {

namespace {

// The filter of a counter query: its range on the first key column and the
// kind and batch asked for.
struct TCounterFilter {
    std::string Where;
    TSqlRow Params;
};

// Parameters 1 and 2 hold the range, from the day or hour holding From up to the first one at or
// after To, with that end excluded. Kind and batch are numbered by the list's size as they are
// appended, so the numbers stay consecutive: with only a batch chosen, it becomes parameter 3.
TCounterFilter FilterOf(const IYieldSql& sql, const TYieldQuery& query, bool byHour) {
    TCounterFilter filter;
    const char* column = byHour ? "Hour" : "Day";
    filter.Where = std::string(" WHERE ") + column + " >= " + sql.Parameter(1) + " AND " + column +
                   " < " + sql.Parameter(2);
    filter.Params = {byHour ? HourNumber(query.From) : DayNumber(query.From),
                     byHour ? HourNumberAtOrAfter(query.To) : DayNumberAtOrAfter(query.To)};
    if (!query.BoardKindGuid.empty()) {
        filter.Params.push_back(query.BoardKindGuid);
        filter.Where += " AND KindGUID = " + sql.Parameter(static_cast<int>(filter.Params.size()));
    }
    if (!query.BatchGuid.empty()) {
        filter.Params.push_back(query.BatchGuid);
        filter.Where += " AND BatchGUID = " + sql.Parameter(static_cast<int>(filter.Params.size()));
    }
    return filter;
}

// Maps the first column to the second. A GUID that appears twice keeps the value of its last row.
std::map<std::string, std::string> NamesOf(IYieldSql& sql, const std::string& select) {
    std::map<std::string, std::string> names;
    for (const auto& row : sql.Query(select, {}, "tt")) {
        names[TextOf(row[0])] = TextOf(row[1]);
    }
    return names;
}

std::string NameOf(const std::map<std::string, std::string>& names, const std::string& guid) {
    auto found = names.find(guid);
    return found == names.end() ? std::string() : found->second;
}

// Adds count boards with the given progress to yield, complete when they
// have a result for each of programmeSize tests.
void AddBoards(TBoardYield& yield, int64_t count, int64_t tested, int64_t programmeSize,
               bool firstFail, bool latestFail) {
    yield.Tested += count;
    // Incomplete boards count as tested but go into neither pass column, so they lower both
    // yields. A kind with no programme has size 0, so all its boards count as complete.
    if (tested < programmeSize) {
        yield.Incomplete += count;
        return;
    }
    yield.FirstPass += firstFail ? 0 : count;
    yield.FinalPass += latestFail ? 0 : count;
}

// a's first-pass yield is lower than b's (a group without boards counts as
// all passing).
bool LowerFirstPassYield(const TBoardYield& a, const TBoardYield& b) {
    // Compares the two fractions by multiplying across, so the sums stay integers. For 3 of 4
    // against 5 of 8, 24 < 20 is false, because 75 % is not below 62.5 %.
    int64_t aTested = std::max<int64_t>(a.Tested, 1);
    int64_t bTested = std::max<int64_t>(b.Tested, 1);
    int64_t aPass = a.Tested == 0 ? 1 : a.FirstPass;
    int64_t bPass = b.Tested == 0 ? 1 : b.FirstPass;
    return aPass * bTested < bPass * aTested;
}

// Groups with no first attempt are left out. Rows are ordered by name and then GUID, so unnamed
// groups come first.
std::vector<TAttemptYield> AttemptRows(IYieldSql& sql, const std::string& table,
                                       const std::string& guidColumn, const TCounterFilter& filter,
                                       const std::map<std::string, std::string>& names) {
    std::vector<TAttemptYield> rows;
    for (const auto& row :
         sql.Query("SELECT " + guidColumn + ", SUM(FirstAttempts), SUM(FirstPasses) FROM " + table +
                       filter.Where + " GROUP BY " + guidColumn,
                   filter.Params, "tii")) {
        if (IntegerOf(row[1]) == 0) {
            continue;
        }
        rows.push_back(
            {TextOf(row[0]), NameOf(names, TextOf(row[0])), IntegerOf(row[1]), IntegerOf(row[2])});
    }
    std::sort(rows.begin(), rows.end(), [](const TAttemptYield& a, const TAttemptYield& b) {
        return std::tie(a.Name, a.Guid) < std::tie(b.Name, b.Guid);
    });
    return rows;
}

} // namespace

// The programme is read from the definitions as they are now. A board's completeness and the tests
// in the Pareto chart therefore follow the current programme.
TYieldReport ReadYieldReport(IYieldSql& sql, const TYieldQuery& query) {
    // The definitions as they are now.
    std::map<std::string, std::set<std::string>> programmes;
    for (const auto& row : sql.Query("SELECT DISTINCT g.BoardKindGUID, e.TestGUID FROM "
                                     "EPM_TestStage g JOIN EPM_TestElement e ON "
                                     "e.TestStageGUID = g.GUID WHERE e.TestGUID <> ''",
                                     {}, "tt")) {
        programmes[TextOf(row[0])].insert(TextOf(row[1]));
    }
    auto programmeSize = [&](const std::string& kind) {
        auto found = programmes.find(kind);
        return found == programmes.end() ? int64_t{0} : static_cast<int64_t>(found->second.size());
    };
    const auto kindNames = NamesOf(sql, "SELECT GUID, BoardKindName FROM EPM_BoardKind");
    const auto testNames = NamesOf(sql, "SELECT GUID, TestClassName FROM EPM_Test");
    const auto batchNames = NamesOf(sql, "SELECT GUID, InstanceName FROM EPM_AssemblyBatch");
    // This is a second map, from each batch's GUID to its kind's GUID.
    const auto batchKinds = NamesOf(sql, "SELECT GUID, BoardKindGUID FROM EPM_AssemblyBatch");
    const auto names = NamesOf(sql, "SELECT GUID, Name FROM YieldNames");

    const TCounterFilter byDay = FilterOf(sql, query, /*byHour=*/false);
    std::map<std::string, TKindYield> kinds;
    std::map<std::string, TBatchYield> batches;
    // Each row counts the boards that share a kind, batch and progress. The count is added to both
    // the kind and the batch.
    for (const auto& row :
         sql.Query("SELECT KindGUID, BatchGUID, Tested, FirstFail, LatestFail, SUM(Boards) FROM "
                   "YieldBoardDays" +
                       byDay.Where + " GROUP BY KindGUID, BatchGUID, Tested, FirstFail, LatestFail",
                   byDay.Params, "ttiiii")) {
        const std::string kind = TextOf(row[0]);
        const std::string batch = TextOf(row[1]);
        const int64_t count = IntegerOf(row[5]);
        if (count == 0) {
            continue;
        }
        const int64_t size = programmeSize(kind);
        const bool firstFail = IntegerOf(row[3]) != 0;
        const bool latestFail = IntegerOf(row[4]) != 0;
        AddBoards(kinds[kind].Boards, count, IntegerOf(row[2]), size, firstFail, latestFail);
        TBatchYield& batchYield = batches[batch];
        // A new batch entry has an empty GUID. When it is filled, its kind comes from the batch's
        // definition, or from this counter row when the definition has none.
        if (batchYield.BatchGuid.empty()) {
            std::string batchKind = NameOf(batchKinds, batch);
            batchYield = {
                batch, NameOf(batchNames, batch), batchKind.empty() ? kind : batchKind, {}};
        }
        AddBoards(batchYield.Boards, count, IntegerOf(row[2]), size, firstFail, latestFail);
    }

    for (const auto& row :
         sql.Query("SELECT KindGUID, TestGUID, SUM(FirstAttempts), SUM(FirstFailures) FROM "
                   "YieldTestDays" +
                       byDay.Where + " GROUP BY KindGUID, TestGUID",
                   byDay.Params, "ttii")) {
        const std::string kind = TextOf(row[0]);
        const std::string test = TextOf(row[1]);
        auto programme = programmes.find(kind);
        // A test is kept only if it had a first attempt and is still in its kind's current
        // programme.
        if (IntegerOf(row[2]) == 0 || programme == programmes.end() ||
            !programme->second.contains(test)) {
            continue;
        }
        kinds[kind].Pareto.push_back(
            {test, NameOf(testNames, test), IntegerOf(row[3]), IntegerOf(row[2])});
    }

    TYieldReport report;
    for (auto& [guid, kind] : kinds) {
        kind.KindGuid = guid;
        kind.KindName = NameOf(kindNames, guid);
        // Orders tests by most first-time failures first, with b and a swapped in the first field.
        // Ties go by name and then GUID, ascending.
        std::sort(kind.Pareto.begin(), kind.Pareto.end(),
                  [](const TTestFailures& a, const TTestFailures& b) {
                      return std::tie(b.FirstFailures, a.TestName, a.TestGuid) <
                             std::tie(a.FirstFailures, b.TestName, b.TestGuid);
                  });
        report.Kinds.push_back(std::move(kind));
    }
    std::sort(report.Kinds.begin(), report.Kinds.end(),
              [](const TKindYield& a, const TKindYield& b) {
                  return std::tie(a.KindName, a.KindGuid) < std::tie(b.KindName, b.KindGuid);
              });
    for (auto& [guid, batch] : batches) {
        report.Batches.push_back(std::move(batch));
    }
    // Batches with lower first-pass yield come first. Yields that are equal as fractions, such as
    // 1 of 2 and 2 of 4, fall through to name and then GUID.
    std::stable_sort(report.Batches.begin(), report.Batches.end(),
                     [](const TBatchYield& a, const TBatchYield& b) {
                         if (LowerFirstPassYield(a.Boards, b.Boards)) {
                             return true;
                         }
                         if (LowerFirstPassYield(b.Boards, a.Boards)) {
                             return false;
                         }
                         return std::tie(a.BatchName, a.BatchGuid) <
                                std::tie(b.BatchName, b.BatchGuid);
                     });

    report.Stations = AttemptRows(sql, "YieldStationDays", "StationGUID", byDay, names);
    report.Operators = AttemptRows(sql, "YieldOperatorDays", "OperatorGUID", byDay, names);

    // Grouped in the order of the table's key (no sort in the database);
    // each station's periods gathered apart, then the stations put in order.
    report.ThroughputPeriod = ThroughputPeriodOf(query);
    const bool daily = report.ThroughputPeriod == TThroughputPeriod::Day;
    const TCounterFilter throughputFilter = daily ? byDay : FilterOf(sql, query, /*byHour=*/true);
    const std::string throughputSql =
        daily ? "SELECT Day, StationGUID, SUM(Results) FROM YieldStationDays" +
                    throughputFilter.Where + " GROUP BY Day, StationGUID"
              : "SELECT Hour, StationGUID, SUM(Results) FROM YieldStationHours" +
                    throughputFilter.Where + " GROUP BY Hour, StationGUID";
    std::map<std::string, std::vector<std::pair<int64_t, int64_t>>> periodsOfStation;
    for (const auto& row : sql.Query(throughputSql, throughputFilter.Params, "iti")) {
        // Periods with zero results are dropped, so the chart draws them as gaps that fall to
        // zero.
        if (IntegerOf(row[2]) != 0) {
            periodsOfStation[TextOf(row[1])].emplace_back(IntegerOf(row[0]), IntegerOf(row[2]));
        }
    }
    // Stations are ordered by name and then GUID. Each station's points are pushed together and in
    // time order, and ThroughputChart relies on this to split them into lines.
    std::vector<std::pair<std::string, std::string>> stations;
    for (const auto& [guid, periods] : periodsOfStation) {
        stations.emplace_back(NameOf(names, guid), guid);
    }
    std::sort(stations.begin(), stations.end());
    for (const auto& [name, guid] : stations) {
        auto& periods = periodsOfStation[guid];
        std::sort(periods.begin(), periods.end());
        for (const auto& [period, results] : periods) {
            // Day numbers are used as TDateTime days directly, while hour numbers are divided by
            // 24.
            const auto start = static_cast<TDateTime>(period);
            report.Throughput.push_back({guid, name, daily ? start : start / 24.0, results});
        }
    }
    return report;
}

} // namespace ostrel
