/*
 * Keeps the yield counters up to date from test results, either one at a time or all at once in a
 * recount. TResultCounting reads the result's facts, locks its board and prepares a query for the
 * stored board and test state and the stored names. Count then runs that query, passes the state
 * to CountYieldResult, and writes back the new state, the counter changes and any changed names.
 * RecountYield goes through the stored results board by board, counting each board from a fresh
 * state.
 */
#include "platform/portal/server/yield_recording.h"

#include "common/com/guard.h"
#include "platform/portal/server/yield_tables.h"

#include <map>
#include <set>
#include <utility>

namespace ostrel {

namespace {

// Results the recount reads at a time.
constexpr int64_t kRecountChunk = 20000;

// Reads one text property through a member-function pointer, passes its status to CheckStatus and
// converts the text to UTF-8.
std::string Utf8(IEPM_TestResult* result, HResult (IEPM_TestResult::*get)(WideString*)) {
    WideString text;
    CheckStatus((result->*get)(&text));
    return text.ToUtf8();
}

void StoreNames(IYieldSql& sql, const std::map<std::string, std::string>& names) {
    for (const auto& [guid, name] : names) {
        StoreYieldName(sql, guid, name);
    }
}

} // namespace

// Date starts at 0 here because its value comes through an out-parameter that is read in the body.
TResultCounting::TResultCounting(IYieldSql& sql, IEPM_TestResult* result)
    : sql_(sql), facts_{Utf8(result, &IEPM_TestResult::GetBoardGUID),
                        Utf8(result, &IEPM_TestResult::GetTestGUID),
                        Utf8(result, &IEPM_TestResult::GetStationGUID),
                        Utf8(result, &IEPM_TestResult::GetOperatorGUID),
                        0,
                        IsPassText(Utf8(result, &IEPM_TestResult::GetTestResult))},
      stationName_(Utf8(result, &IEPM_TestResult::GetStationName)),
      operatorName_(Utf8(result, &IEPM_TestResult::GetOperatorName)) {
    CheckStatus(result->GetLastModifiedDate(&facts_.Date));
    sql.LockBoard(facts_.Board);
    const std::string p1 = sql.Parameter(1);
    const std::string p2 = sql.Parameter(2);
    // Parameters 1 to 4 are board, test, station and operator. The EXISTS column tells whether the
    // test is in the programme of the board's kind. The LEFT JOINs leave the stored-state and name
    // columns null when nothing is stored yet.
    state_ = sql.QueryLater(
        "SELECT b.BoardKindGUID, b.BoardBatchGUID, CASE WHEN EXISTS (SELECT 1 FROM "
        "EPM_TestElement e JOIN EPM_TestStage g ON g.GUID = e.TestStageGUID WHERE e.TestGUID = " +
            p2 +
            " AND g.BoardKindGUID = b.BoardKindGUID) THEN 1 ELSE 0 END, s.FirstDate, s.Tested, "
            "s.FirstFailures, "
            "s.LatestFailures, t.InProgramme, t.FirstDate, t.FirstPass, t.FirstStation, "
            "t.FirstOperator, t.LatestDate, t.LatestPass, sn.Name, op.Name FROM EPM_Board b LEFT "
            "JOIN YieldBoards s ON s.BoardGUID = b.GUID LEFT JOIN YieldBoardTests t ON "
            "t.BoardGUID = b.GUID AND t.TestGUID = " +
            p2 + " LEFT JOIN YieldNames sn ON sn.GUID = " + sql.Parameter(3) +
            " LEFT JOIN YieldNames op ON op.GUID = " + sql.Parameter(4) + " WHERE b.GUID = " + p1,
        {facts_.Board, facts_.Test, facts_.Station, facts_.Operator}, "ttiriiiirittritt");
}

void TResultCounting::Count() {
    // There is no row when the board is missing from EPM_Board, and then nothing is counted.
    std::vector<TSqlRow> rows = state_();
    if (rows.empty()) {
        return;
    }
    const TSqlRow& row = rows.front();
    TBoardState board;
    board.Kind = TextOf(row[0]);
    board.Batch = TextOf(row[1]);
    const bool inProgramme = IntegerOf(row[2]) != 0;
    // A null first date means no board state is stored yet. The board then keeps its default
    // values apart from kind and batch.
    if (!std::holds_alternative<std::monostate>(row[3])) {
        board.Stored = true;
        board.FirstDate = RealOf(row[3]);
        board.Tested = IntegerOf(row[4]);
        board.FirstFailures = IntegerOf(row[5]);
        board.LatestFailures = IntegerOf(row[6]);
    }
    TBoardTestState test;
    if (!std::holds_alternative<std::monostate>(row[7])) {
        test = {/*Stored=*/true,        IntegerOf(row[7]) != 0, RealOf(row[8]),
                IntegerOf(row[9]) != 0, TextOf(row[10]),        TextOf(row[11]),
                RealOf(row[12]),        IntegerOf(row[13]) != 0};
    }
    const TBoardState boardBefore = board;
    TYieldCounterChanges changes;
    CountYieldResult(facts_, inProgramme, test, board, changes);
    StoreBoardTestState(sql_, facts_.Board, facts_.Test, test);
    // Most results are retests that leave the board's state as it was.
    if (board != boardBefore) {
        StoreBoardState(sql_, facts_.Board, board);
    }
    ApplyYieldChanges(sql_, changes);
    // Names are written when they are new or changed, not with every result.
    if (std::holds_alternative<std::monostate>(row[14]) || TextOf(row[14]) != stationName_) {
        StoreYieldName(sql_, facts_.Station, stationName_);
    }
    if (std::holds_alternative<std::monostate>(row[15]) || TextOf(row[15]) != operatorName_) {
        StoreYieldName(sql_, facts_.Operator, operatorName_);
    }
}

// Builds the counting object and counts at once, so the prepared query runs straight away.
void CountStoredResult(IYieldSql& sql, IEPM_TestResult* result) {
    TResultCounting(sql, result).Count();
}

// Rebuilds the board state and counters from every stored result. Boards are read in GUID order,
// each board's results in Id order, and at most chunk rows are read per query.
void RecountYield(IYieldSql& sql) {
    std::set<std::pair<std::string, std::string>> programme;
    for (const auto& row : sql.Query("SELECT DISTINCT g.BoardKindGUID, e.TestGUID FROM "
                                     "EPM_TestStage g JOIN EPM_TestElement e ON "
                                     "e.TestStageGUID = g.GUID",
                                     {}, "tt")) {
        programme.emplace(TextOf(row[0]), TextOf(row[1]));
    }
    const std::string select =
        "SELECT r.BoardGUID, r.TestGUID, r.TestResult, r.StationGUID, r.StationName, "
        "r.OperatorGUID, r.OperatorName, r.LastModifiedDate, b.BoardKindGUID, b.BoardBatchGUID "
        "FROM EPM_TestResult r JOIN EPM_Board b ON b.GUID = r.BoardGUID WHERE r.BoardGUID > " +
        sql.Parameter(1) + " ORDER BY r.BoardGUID, r.Id LIMIT " + sql.Parameter(2);

    // Counter changes and names build up over the whole recount and are written once, after the
    // last chunk. A name seen several times keeps the value of the last result that gave it.
    TYieldCounterChanges changes;
    std::map<std::string, std::string> names;
    std::string after;
    int64_t chunk = kRecountChunk;
    for (;;) {
        std::vector<TSqlRow> rows = sql.Query(select, {after, chunk}, "tttttttrtt");
        if (rows.empty()) {
            break;
        }
        // A chunk with fewer rows than the limit is the last one, and every board in it is whole.
        const bool last = static_cast<int64_t>(rows.size()) < chunk;
        // The rows of the chunk's last board may go on in the next chunk:
        // that board is counted then, unless the chunk holds nothing else.
        size_t end = rows.size();
        if (!last) {
            while (end > 0 && TextOf(rows[end - 1][0]) == TextOf(rows.back()[0])) {
                --end;
            }
            // When the whole chunk belongs to one board, the same query is run again with twice
            // the limit, for example 40000 rows after 20000, until that board fits.
            if (end == 0) {
                chunk *= 2;
                continue;
            }
        }
        for (size_t begin = 0; begin < end;) {
            const std::string boardGuid = TextOf(rows[begin][0]);
            // Each board is counted from a fresh state, with one test state per test.
            TBoardState board;
            board.Kind = TextOf(rows[begin][8]);
            board.Batch = TextOf(rows[begin][9]);
            std::map<std::string, TBoardTestState> tests;
            size_t next = begin;
            for (; next < end && TextOf(rows[next][0]) == boardGuid; ++next) {
                const TSqlRow& row = rows[next];
                TYieldResultFacts facts{boardGuid,      TextOf(row[1]), TextOf(row[3]),
                                        TextOf(row[5]), RealOf(row[7]), IsPassText(TextOf(row[2]))};
                CountYieldResult(facts, programme.contains({board.Kind, facts.Test}),
                                 tests[facts.Test], board, changes);
                if (!facts.Station.empty()) {
                    names[facts.Station] = TextOf(row[4]);
                }
                if (!facts.Operator.empty()) {
                    names[facts.Operator] = TextOf(row[6]);
                }
            }
            for (const auto& [test, state] : tests) {
                StoreBoardTestState(sql, boardGuid, test, state);
            }
            StoreBoardState(sql, boardGuid, board);
            // after moves past a board only once that board is stored, so the next query starts at
            // the following board.
            after = boardGuid;
            begin = next;
        }
        if (last) {
            break;
        }
    }
    ApplyYieldChanges(sql, changes);
    StoreNames(sql, names);
}

} // namespace ostrel
