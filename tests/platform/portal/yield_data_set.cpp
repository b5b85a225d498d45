/*
 * Builds the hand-made yield factory in a store and replays its results through the EPM service,
 * for the portal's yield tests. DefineFactory writes every definition record (board kinds,
 * batches, tests, stages with their test elements, stations) and the two operator accounts in one
 * store write. The boards and results then name those GUIDs. StoreYieldStep moves the fake clock
 * to a step's date, registers the step's board the first time it appears, and stores the result as
 * that step's operator. The shared TYieldDataSet carries the board GUIDs the service hands out, so
 * the same set must be passed to every step. YieldReportText turns a finished report back into
 * plain lines for comparison.
 */
#include "yield_data_set.h"

#include "common/com/guard.h"
#include "platform/portal/server/secrets.h"
#include "tests/support/wide_text.h"

#include <cmath>
#include <cstdio>
#include <tuple>

namespace ostrel::testing {

namespace {

using TSet = TYieldDataSet;

// Sets the GUID and stores the record.
template <class T, class Fill>
void Define(IStoreWriter& writer, const char* guid, TDateTime date, Fill fill) {
    // The fill lambda runs after the GUID and date are set, so it only adds the type's own fields.
    // The store table is looked up from the object itself, so one template serves every record
    // type. `record.template As` is needed because the record's type depends on T.
    auto record = NewRecord<T>();
    record->SetGUID(W(guid));
    record->SetLastModifiedDate(date);
    fill(record.Get());
    ComPtr<IPRT_Object> object = record.template As<IPRT_Object>();
    writer.Insert(*RecordTableOf(object.Get()), object.Get());
}

// Every test is dated kDay0, and its description is the name plus " test", for example "Clocks
// test".
void DefineTest(IStoreWriter& writer, const char* guid, const char* name) {
    Define<TEPM_Test>(writer, guid, TSet::kDay0, [&](auto* t) {
        t->SetTestClassName(W(name));
        t->SetDescription(W(std::string(name) + " test"));
    });
}

// Writes the stage, then one test element per listed test. The element GUIDs are the stage GUID
// plus "-1", "-2" and so on; for instance "{YIELD-STAGE-A1}-1" holds Power and "-2" holds Clocks.
// Each element's instance name equals its GUID.
void DefineStage(IStoreWriter& writer, const std::string& guid, const char* kind, const char* index,
                 const std::vector<const char*>& tests) {
    Define<TEPM_TestStage>(writer, guid.c_str(), TSet::kDay0, [&](auto* s) {
        s->SetStageName(W("Stage " + std::string(index)));
        s->SetBoardKindGUID(W(kind));
        s->SetIndex(W(index));
    });
    // The counter is raised before use, so element indexes and GUID suffixes start at 1.
    int element = 0;
    for (const char* test : tests) {
        ++element;
        std::string elementGuid = guid + "-" + std::to_string(element);
        Define<TEPM_TestElement>(writer, elementGuid.c_str(), TSet::kDay0, [&](auto* e) {
            e->SetInstanceName(W(elementGuid));
            e->SetTestStageGUID(W(guid));
            e->SetTestGUID(W(test));
            e->SetIndex(W(std::to_string(element)));
            e->SetKind(TestElementKind::eTestElement_ManualTest);
        });
    }
}

// Kind A's programme is split over two stages (Power and Clocks, then =Memory), while kind B has a
// single stage with Power and Flash. Both batches are defined as open.
void DefineFactory(IStoreWriter& writer) {
    for (const auto& [guid, name] :
         {std::pair{TSet::kKindA, "Main <A>"}, std::pair{TSet::kKindB, "Daughter B"}}) {
        Define<TEPM_BoardKind>(writer, guid, TSet::kDay0,
                               [name = name](auto* k) { k->SetBoardKindName(W(name)); });
    }
    for (const auto& [guid, name, kind] : {std::tuple{TSet::kBatchA, "AB-1", TSet::kKindA},
                                           std::tuple{TSet::kBatchB, "AB-2", TSet::kKindB}}) {
        Define<TEPM_AssemblyBatch>(writer, guid, TSet::kDay0, [name = name, kind = kind](auto* b) {
            b->SetInstanceName(W(name));
            b->SetBoardKindGUID(W(kind));
            b->SetBatchStatus(AssemblyBatchStatus::eAssemblyBatch_Open);
        });
    }
    DefineTest(writer, TSet::kPower, "Power");
    DefineTest(writer, TSet::kClocks, "Clocks");
    // The leading '=' makes this test name look like a spreadsheet formula; the pages test expects
    // the CSV to write it as "'=Memory".
    DefineTest(writer, TSet::kMemory, "=Memory");
    DefineTest(writer, TSet::kFlash, "Flash");
    DefineStage(writer, "{YIELD-STAGE-A1}", TSet::kKindA, "1", {TSet::kPower, TSet::kClocks});
    DefineStage(writer, "{YIELD-STAGE-A2}", TSet::kKindA, "2", {TSet::kMemory});
    // Kind B's programme has no Clocks, so B3's Clocks result lies outside its programme.
    DefineStage(writer, "{YIELD-STAGE-B1}", TSet::kKindB, "1", {TSet::kPower, TSet::kFlash});
    for (const auto& [guid, name] : {std::pair{TSet::kStationOne, "Station One"},
                                     std::pair{TSet::kStationTwo, "Station Two"}}) {
        Define<TEPM_ProductionStation>(writer, guid, TSet::kDay0,
                                       [name = name](auto* s) { s->SetStationName(W(name)); });
    }
    // The account name comes from YieldOperator, so the stored accounts match the callers the
    // steps use. The hash of "pw" matches the password file the pages test writes.
    for (const char* guid : {TSet::kAnna, TSet::kBert}) {
        writer.AddAccount({guid, YieldOperator(guid).SignedIn.Account.Name, HashPassword("pw"),
                           TAccountRole::Operator});
    }
}

// Any GUID other than kStationOne yields "Station Two", and the names must equal those
// DefineFactory stores.
const char* StationName(const char* guid) {
    return std::string_view(guid) == TSet::kStationOne ? "Station One" : "Station Two";
}

} // namespace

// Each row reads board, test, outcome, station, operator, then the day, hour and minute that
// TStep::Date combines. The odd spellings "FAIL" and "pass" are kept as they are; the hand-worked
// figures count them as a fail and a pass. The table is built once, on first call, and holds 25
// steps.
const std::vector<TYieldDataSet::TStep>& TYieldDataSet::Steps() {
    static const std::vector<TStep> kSteps = {
        {"A1", kPower, "Pass", kStationOne, kAnna, 0, 9, 0},
        {"A1", kClocks, "Pass", kStationOne, kAnna, 0, 9, 5},
        {"A1", kMemory, "Pass", kStationOne, kAnna, 0, 9, 10},
        {"A2", kPower, "Pass", kStationOne, kAnna, 0, 10, 0},
        {"A2", kClocks, "Fail", kStationOne, kAnna, 0, 10, 5},
        {"A2", kMemory, "Pass", kStationOne, kAnna, 0, 10, 10},
        {"A2", kClocks, "Pass", kStationTwo, kBert, 0, 11, 0},
        {"A3", kPower, "Pass", kStationOne, kAnna, 0, 12, 0},
        {"A3", kClocks, "Fail", kStationOne, kAnna, 0, 12, 5},
        {"A4", kPower, "Pass", kStationTwo, kBert, 1, 10, 0},
        {"A4", kClocks, "Fail", kStationTwo, kBert, 1, 10, 5},
        {"A4", kMemory, "Pass", kStationTwo, kBert, 1, 10, 10},
        {"A4", kClocks, "Pass", kStationTwo, kBert, 1, 10, 15},
        {"B1", kPower, "Fail", kStationOne, kAnna, 1, 9, 0},
        {"B1", kFlash, "Pass", kStationOne, kAnna, 1, 9, 5},
        {"B1", kPower, "FAIL", kStationOne, kAnna, 1, 9, 10},
        {"B2", kPower, "Pass", kStationTwo, kBert, 1, 11, 0},
        {"B2", kFlash, "pass", kStationTwo, kBert, 1, 11, 5},
        {"A5", kPower, "Pass", kStationOne, kBert, 2, 9, 0},
        {"A5", kClocks, "Pass", kStationOne, kBert, 2, 9, 5},
        {"A5", kMemory, "Fail", kStationOne, kBert, 2, 9, 10},
        {"A5", kMemory, "Pass", kStationOne, kBert, 2, 9, 15},
        {"B3", kPower, "Pass", kStationTwo, kBert, 2, 10, 0},
        {"B3", kClocks, "Pass", kStationTwo, kBert, 2, 10, 5},
        // Arrives last, dated before A4's other results: A4's first attempt
        // of Clocks becomes this pass, and A4 a board of day 0.
        {"A4", kClocks, "Pass", kStationOne, kAnna, 0, 23, 30},
    };
    return kSteps;
}

// Only kAnna gives "anna"; every other GUID, known or not, gives "bert" and bert's session. The
// account carries an empty password field, and the remote address is the same for both operators.
TCaller YieldOperator(const char* operatorGuid) {
    const bool anna = std::string_view(operatorGuid) == TSet::kAnna;
    TCaller caller;
    caller.SignedIn.Account = {operatorGuid, anna ? "anna" : "bert", "", TAccountRole::Operator};
    caller.SignedIn.Session.Guid = anna ? "{YIELD-SESSION-ANNA}" : "{YIELD-SESSION-BERT}";
    caller.SignedIn.Session.Name = anna ? "anna's session" : "bert's session";
    caller.SignedIn.Session.AccountGuid = operatorGuid;
    caller.RemoteAddress = "10.0.0.9";
    return caller;
}

void StoreYieldStep(TYieldDataSet& set, const TYieldDataSet::TStep& step, TEpmService& epm,
                    FakeClock& clock) {
    // The clock is set first, so anything the service stamps from the clock carries the step's
    // date rather than the previous step's.
    clock.NowValue = step.Date();
    TCaller caller = YieldOperator(step.Operator);
    // A board is registered only at its first step. It takes that step's station, so A2 stays at
    // Station One even though its Clocks retest runs at Station Two. The first letter picks the
    // kind and batch: 'A' gives kind A and AB-1, and anything else gives kind B and AB-2.
    if (!set.Boards.contains(step.Board)) {
        const bool kindA = step.Board[0] == 'A';
        auto board = NewRecord<TEPM_Board>();
        board->SetUniqueID(W(step.Board));
        board->SetBoardKindGUID(W(kindA ? TSet::kKindA : TSet::kKindB));
        board->SetBoardBatchGUID(W(kindA ? TSet::kBatchA : TSet::kBatchB));
        board->SetStationGUID(W(step.Station));
        board->SetStationName(W(StationName(step.Station)));
        WideString guid;
        // The board GUID is chosen by the service, so it is read back and kept; later results for
        // this board must name it.
        CheckStatus(epm.AddBoard(caller, board.Get())->GetGUID(&guid));
        set.Boards[step.Board] = guid.ToUtf8();
    }
    auto result = NewRecord<TEPM_TestResult>();
    // After the branch above the entry exists, so this lookup never adds an empty GUID.
    result->SetBoardGUID(W(set.Boards[step.Board]));
    result->SetTestGUID(W(step.Test));
    result->SetTestResult(W(step.Outcome));
    result->SetStationGUID(W(step.Station));
    result->SetStationName(W(StationName(step.Station)));
    epm.AddTestResult(caller, result.Get());
}

TYieldDataSet LoadYieldDataSet(IPortalStore& store, TEpmService& epm, FakeClock& clock,
                               size_t steps) {
    // All definitions are written before any step, because boards and results refer to them by
    // GUID.
    store.Write([](IStoreWriter& writer) { DefineFactory(writer); });
    TYieldDataSet set;
    // The count is clamped to the table's size. The default SIZE_MAX loads all 25 steps, and 0
    // leaves only the definitions and accounts.
    for (size_t i = 0; i < steps && i < TYieldDataSet::Steps().size(); ++i) {
        StoreYieldStep(set, TYieldDataSet::Steps()[i], epm, clock);
    }
    return set;
}

std::string YieldReportText(const TYieldReport& report) {
    std::string text;
    // Shared by the kind and batch lines, which report the same four board counts.
    auto boards = [](const TBoardYield& yield) {
        return ": tested " + std::to_string(yield.Tested) + ", first pass " +
               std::to_string(yield.FirstPass) + ", final pass " + std::to_string(yield.FinalPass) +
               ", incomplete " + std::to_string(yield.Incomplete) + "\n";
    };
    auto attempts = [](const TAttemptYield& row) {
        return row.Name + ": " + std::to_string(row.FirstPasses) + " of " +
               std::to_string(row.FirstAttempts) + " first attempts passed\n";
    };
    // Sections come out in the report's own order; nothing here is sorted, so the comparison also
    // checks the order.
    for (const auto& kind : report.Kinds) {
        text += "kind " + kind.KindName + boards(kind.Boards);
        for (const auto& test : kind.Pareto) {
            text += "  " + test.TestName + ": " + std::to_string(test.FirstFailures) + " of " +
                    std::to_string(test.FirstAttempts) + " first attempts failed\n";
        }
    }
    for (const auto& batch : report.Batches) {
        text += "batch " + batch.BatchName + boards(batch.Boards);
    }
    for (const auto& station : report.Stations) {
        text += "station " + attempts(station);
    }
    for (const auto& person : report.Operators) {
        text += "operator " + attempts(person);
    }
    const bool daily = report.ThroughputPeriod == TThroughputPeriod::Day;
    for (const auto& point : report.Throughput) {
        // Start is a day count with a fraction; multiplying by 24 and rounding to the nearest hour
        // absorbs floating error. For example, a start of kDay0 + 1 + 9/24 gives 33 hours, which
        // prints as "day 1 09:00".
        const int64_t hours = std::llround((point.Start - TSet::kDay0) * 24);
        char when[64];
        // A daily point that is not a whole number of days after kDay0 is marked, so a misplaced
        // day bucket shows up in the text instead of being silently rounded.
        if (daily) {
            std::snprintf(when, sizeof when, "day %lld%s", static_cast<long long>(hours / 24),
                          hours % 24 == 0 ? "" : " (not at midnight)");
        } else {
            std::snprintf(when, sizeof when, "day %lld %02lld:00",
                          static_cast<long long>(hours / 24), static_cast<long long>(hours % 24));
        }
        text += "throughput " + point.StationName + " " + when + ": " +
                std::to_string(point.Results) + "\n";
    }
    return text;
}

} // namespace ostrel::testing
