// The yield figures on both stores, read from the counters the stored test
// results keep: exact figures on a hand-made factory, date ranges and
// filters, a result arriving out of order in time, counters filled when an
// older database is upgraded, and a failing write leaving them unchanged.
#include "platform/portal/server/sqlite_schema.h"
#include "platform/portal/server/yield_tables.h"
#include "store_fixture.h"
#include "tests/support/wide_text.h"
#include "yield_data_set.h"

#include <thread>

namespace ostrel {
namespace {

using testing::AnyStoreTest;
using testing::FakeClock;
using testing::LoadYieldDataSet;
using testing::StoreKindName;
using testing::StoreYieldStep;
using testing::TStoreKind;
using testing::TYieldDataSet;
using testing::W;
using testing::YieldReportText;

// kDay0 is the data set's first day, and ranges are offsets from it in days: kDay0 + 3 covers days
// 0, 1 and 2, and kDay0 + 9 / 24.0 is 09:00 of day 0.
constexpr TDateTime kDay0 = TYieldDataSet::kDay0;

// Each test runs once per store kind, SQLite and Postgres. The fixture adds a fake clock and an
// EPM service built over the fixture's store, so results stored through epm_ are counted by the
// store under test.
class YieldStoreTest : public AnyStoreTest {
protected:
    // epm_ is built over *store_, so Reopen and the upgrade test reset it before they drop or
    // replace the store.
    YieldStoreTest() : epm_(std::make_unique<TEpmService>(*store_, clock_)) {}

    std::string Report(TDateTime from, TDateTime to, std::string kind = {},
                       std::string batch = {}) {
        // An empty kind or batch means no filter. YieldReportText turns the report into one
        // string, so a whole report is compared at once.
        return YieldReportText(store_->ReadYield({from, to, std::move(kind), std::move(batch)}));
    }

    // Every counter and state row, one per line, in order; counter rows that
    // came back to zero are left out (they count nothing).
    std::string CounterRows() {
        // The two engines differ only in the aggregate that joins one table's rows into one text,
        // so the result of both is compared the same way.
        const bool postgres = GetParam() == TStoreKind::Postgres;
        std::string rows;
        // For each table in YieldTables, one text line per row: key columns, then value columns,
        // joined by '|'. For example, keys K1, K2 and value 3 give "K1|K2|3".
        for (const auto& table : YieldTables()) {
            std::string line;
            for (const auto& column : table.Keys) {
                line += (line.empty() ? "" : " || '|' || ") + std::string("CAST(") +
                        std::string(column) + " AS TEXT)";
            }
            // nonZero ORs one "column <> 0" test per value column, so a counter row is kept while
            // any one of its values is non-zero.
            std::string nonZero;
            for (const auto& column : table.Values) {
                line += " || '|' || CAST(" + std::string(column) + " AS TEXT)";
                nonZero += (nonZero.empty() ? "" : " OR ") + std::string(column) + " <> 0";
            }
            // Only tables named Yield…Days or Yield…Hours are filtered. Every other table (the
            // state rows) is listed whole, zeros included.
            bool counter = std::string_view(table.Name).starts_with("Yield") &&
                           (std::string_view(table.Name).ends_with("Days") ||
                            std::string_view(table.Name).ends_with("Hours"));
            std::string select = "SELECT " + line + " AS line FROM " + std::string(table.Name) +
                                 (counter ? " WHERE " + nonZero : "");
            // Each table gives its name and a colon, then its lines sorted, so the text depends on
            // neither insertion order nor the engine. Postgres sorts inside string_agg; for SQLite
            // the subquery is ordered.
            rows += std::string(table.Name) + ":\n" +
                    QueryAsAnotherProgram(
                        postgres ? "SELECT string_agg(line, E'\\n' ORDER BY line) FROM (" + select +
                                       ") x"
                                 : "SELECT group_concat(line, char(10)) FROM (" + select +
                                       " ORDER BY line)") +
                    "\n";
        }
        return rows;
    }

    // Opens the same database again as an existing one, so the store's opening code runs over what
    // the test left on disk. The service goes first because it was built over the old store.
    void Reopen() {
        epm_.reset();
        store_.reset();
        // postgres_ is set when the fixture runs against a Postgres server; otherwise the SQLite
        // file at Path() is reopened.
        if (postgres_) {
            store_ = std::make_unique<TPgStore>(postgres_->Uri(), TPgSchemaOpening::Existing);
        } else {
            store_ = std::make_unique<TSqliteStore>(Path(), TSqliteStore::TOpenMode::Existing);
        }
        epm_ = std::make_unique<TEpmService>(*store_, clock_);
    }

    // The service is given this clock; results stored without a date of their own take its
    // NowValue, as in the last test.
    FakeClock clock_;
    std::unique_ptr<TEpmService> epm_;
};

// The whole data set over its three days. Stations and operators split the same first attempts
// differently: 10 of 14 plus 6 of 6 is 16 of 20, as is 8 of 11 plus 8 of 9. A kind's tests are
// listed most failed first, and ties are listed by name, so "=Memory" precedes "Clocks".
TEST_P(YieldStoreTest, TheDataSetGivesTheFiguresWorkedOutByHand) {
    LoadYieldDataSet(*store_, *epm_, clock_);
    EXPECT_EQ(Report(kDay0, kDay0 + 3),
              "kind Daughter B: tested 3, first pass 1, final pass 1, incomplete 1\n"
              "  Power: 1 of 3 first attempts failed\n"
              "  Flash: 0 of 2 first attempts failed\n"
              "kind Main <A>: tested 5, first pass 2, final pass 4, incomplete 1\n"
              "  Clocks: 2 of 5 first attempts failed\n"
              "  =Memory: 1 of 4 first attempts failed\n"
              "  Power: 0 of 5 first attempts failed\n"
              "batch AB-2: tested 3, first pass 1, final pass 1, incomplete 1\n"
              "batch AB-1: tested 5, first pass 2, final pass 4, incomplete 1\n"
              "station Station One: 10 of 14 first attempts passed\n"
              "station Station Two: 6 of 6 first attempts passed\n"
              "operator anna: 8 of 11 first attempts passed\n"
              "operator bert: 8 of 9 first attempts passed\n"
              "throughput Station One day 0 09:00: 3\n"
              "throughput Station One day 0 10:00: 3\n"
              "throughput Station One day 0 12:00: 2\n"
              "throughput Station One day 0 23:00: 1\n"
              "throughput Station One day 1 09:00: 3\n"
              "throughput Station One day 2 09:00: 4\n"
              "throughput Station Two day 0 11:00: 1\n"
              "throughput Station Two day 1 10:00: 4\n"
              "throughput Station Two day 1 11:00: 2\n"
              "throughput Station Two day 2 10:00: 2\n");

    // The GUIDs and the batches' kinds come with the names.
    TYieldReport report = store_->ReadYield({kDay0, kDay0 + 3, {}, {}});
    // Kinds come in name order, so index 1 is Main <A>, and its first Pareto entry is Clocks, its
    // most failed test. Batches[0] is AB-2, a batch of kind B. The first throughput entry is
    // Station One's 09:00 hour of day 0.
    ASSERT_EQ(report.Kinds.size(), 2u);
    EXPECT_EQ(report.Kinds[1].KindGuid, TYieldDataSet::kKindA);
    EXPECT_EQ(report.Kinds[1].Pareto[0].TestGuid, TYieldDataSet::kClocks);
    ASSERT_EQ(report.Batches.size(), 2u);
    EXPECT_EQ(report.Batches[0].BatchGuid, TYieldDataSet::kBatchB);
    EXPECT_EQ(report.Batches[0].KindGuid, TYieldDataSet::kKindB);
    ASSERT_EQ(report.Stations.size(), 2u);
    EXPECT_EQ(report.Stations[0].Guid, TYieldDataSet::kStationOne);
    ASSERT_EQ(report.Operators.size(), 2u);
    EXPECT_EQ(report.Operators[1].Guid, TYieldDataSet::kBert);
    ASSERT_FALSE(report.Throughput.empty());
    EXPECT_EQ(report.Throughput[0].StationGuid, TYieldDataSet::kStationOne);
    EXPECT_DOUBLE_EQ(report.Throughput[0].Start, kDay0 + 9 / 24.0);
}

// The lines of a report's text that do not start with prefix.
std::string LinesNotStartingWith(const std::string& text, std::string_view prefix) {
    std::string kept;
    for (size_t begin = 0; begin < text.size();) {
        // Every line of a report text ends in '\n', so end lands one past it and each kept line
        // keeps its newline.
        size_t end = text.find('\n', begin) + 1;
        std::string_view line(text.data() + begin, end - begin);
        if (!line.starts_with(prefix)) {
            kept += line;
        }
        begin = end;
    }
    return kept;
}

TEST_P(YieldStoreTest, ALongRangesThroughputComesPerDayWithTheDaysTotals) {
    LoadYieldDataSet(*store_, *epm_, clock_);
    const std::string shortRange = Report(kDay0, kDay0 + 3);
    // A month around the three days: each station's results summed by day
    // (day 0 of station One: 3 + 3 + 2 + 1 results in four hours); the
    // other figures as over the three days alone.
    const std::string month = Report(kDay0 - 10, kDay0 + 20);
    // Without the throughput lines, the month equals the three days, since no result lies outside
    // them.
    EXPECT_EQ(LinesNotStartingWith(month, "throughput"),
              LinesNotStartingWith(shortRange, "throughput"));
    // Results are summed per station and day. For example, Station Two's day 1 is its 10:00 and
    // 11:00 hours: 4 + 2 = 6.
    EXPECT_EQ(month.substr(month.find("throughput")), "throughput Station One day 0: 9\n"
                                                      "throughput Station One day 1: 3\n"
                                                      "throughput Station One day 2: 4\n"
                                                      "throughput Station Two day 0: 1\n"
                                                      "throughput Station Two day 1: 6\n"
                                                      "throughput Station Two day 2: 2\n");
    // The kind filter applies to the days' results too.
    const std::string kindB = Report(kDay0 - 10, kDay0 + 20, TYieldDataSet::kKindB);
    // With kind B only, Station Two's day 1 falls from 6 to 2, because its 4 results of the 10:00
    // hour were kind A results.
    EXPECT_EQ(kindB.substr(kindB.find("throughput")), "throughput Station One day 1: 3\n"
                                                      "throughput Station Two day 1: 2\n"
                                                      "throughput Station Two day 2: 2\n");
    // A week is still read by the hour; a day more is read by the day.
    TYieldReport week = store_->ReadYield({kDay0 - 4, kDay0 + 3, {}, {}});
    EXPECT_EQ(week.ThroughputPeriod, TThroughputPeriod::Hour);
    EXPECT_EQ(YieldReportText(week), shortRange);
    TYieldReport eightDays = store_->ReadYield({kDay0 - 5, kDay0 + 3, {}, {}});
    EXPECT_EQ(eightDays.ThroughputPeriod, TThroughputPeriod::Day);
    ASSERT_FALSE(eightDays.Throughput.empty());
    EXPECT_EQ(eightDays.Throughput[0].Start, kDay0);
}

TEST_P(YieldStoreTest, RangesCountWholeDaysAndFiltersApplyToEveryFigure) {
    LoadYieldDataSet(*store_, *epm_, clock_);
    // Why labels the case in failure output; an empty Expected means the report renders no line at
    // all.
    struct Case {
        const char* Why;
        TDateTime From, To;
        std::string Kind, Batch;
        const char* Expected;
    };
    // Boards count on the day they were first tested, while first attempts count on the day they
    // happened. That is why kind A shows tested 0 with Pareto lines on day 1. A kind A filter with
    // a kind B batch matches nothing. With From at 10:15 of day 2, Station One's 09:00 hour drops,
    // but the other figures stay those of the whole of day 2. A To before From gives nothing.
    const Case kCases[] = {
        {"day 1: boards first tested then; first attempts of day 1 of earlier boards too",
         kDay0 + 1, kDay0 + 2, "", "",
         "kind Daughter B: tested 2, first pass 1, final pass 1, incomplete 0\n"
         "  Power: 1 of 2 first attempts failed\n"
         "  Flash: 0 of 2 first attempts failed\n"
         "kind Main <A>: tested 0, first pass 0, final pass 0, incomplete 0\n"
         "  =Memory: 0 of 1 first attempts failed\n"
         "  Power: 0 of 1 first attempts failed\n"
         "batch AB-2: tested 2, first pass 1, final pass 1, incomplete 0\n"
         "station Station One: 1 of 2 first attempts passed\n"
         "station Station Two: 4 of 4 first attempts passed\n"
         "operator anna: 1 of 2 first attempts passed\n"
         "operator bert: 4 of 4 first attempts passed\n"
         "throughput Station One day 1 09:00: 3\n"
         "throughput Station Two day 1 10:00: 4\n"
         "throughput Station Two day 1 11:00: 2\n"},
        {"day 2, a test outside the programme counted for the station only", kDay0 + 2, kDay0 + 3,
         "", "",
         "kind Daughter B: tested 1, first pass 0, final pass 0, incomplete 1\n"
         "  Power: 0 of 1 first attempts failed\n"
         "kind Main <A>: tested 1, first pass 0, final pass 1, incomplete 0\n"
         "  =Memory: 1 of 1 first attempts failed\n"
         "  Clocks: 0 of 1 first attempts failed\n"
         "  Power: 0 of 1 first attempts failed\n"
         "batch AB-1: tested 1, first pass 0, final pass 1, incomplete 0\n"
         "batch AB-2: tested 1, first pass 0, final pass 0, incomplete 1\n"
         "station Station One: 2 of 3 first attempts passed\n"
         "station Station Two: 2 of 2 first attempts passed\n"
         "operator bert: 4 of 5 first attempts passed\n"
         "throughput Station One day 2 09:00: 4\n"
         "throughput Station Two day 2 10:00: 2\n"},
        {"kind filter", kDay0, kDay0 + 3, TYieldDataSet::kKindB, "",
         "kind Daughter B: tested 3, first pass 1, final pass 1, incomplete 1\n"
         "  Power: 1 of 3 first attempts failed\n"
         "  Flash: 0 of 2 first attempts failed\n"
         "batch AB-2: tested 3, first pass 1, final pass 1, incomplete 1\n"
         "station Station One: 1 of 2 first attempts passed\n"
         "station Station Two: 4 of 4 first attempts passed\n"
         "operator anna: 1 of 2 first attempts passed\n"
         "operator bert: 4 of 4 first attempts passed\n"
         "throughput Station One day 1 09:00: 3\n"
         "throughput Station Two day 1 11:00: 2\n"
         "throughput Station Two day 2 10:00: 2\n"},
        {"batch filter", kDay0, kDay0 + 3, "", TYieldDataSet::kBatchA,
         "kind Main <A>: tested 5, first pass 2, final pass 4, incomplete 1\n"
         "  Clocks: 2 of 5 first attempts failed\n"
         "  =Memory: 1 of 4 first attempts failed\n"
         "  Power: 0 of 5 first attempts failed\n"
         "batch AB-1: tested 5, first pass 2, final pass 4, incomplete 1\n"
         "station Station One: 9 of 12 first attempts passed\n"
         "station Station Two: 2 of 2 first attempts passed\n"
         "operator anna: 7 of 9 first attempts passed\n"
         "operator bert: 4 of 5 first attempts passed\n"
         "throughput Station One day 0 09:00: 3\n"
         "throughput Station One day 0 10:00: 3\n"
         "throughput Station One day 0 12:00: 2\n"
         "throughput Station One day 0 23:00: 1\n"
         "throughput Station One day 2 09:00: 4\n"
         "throughput Station Two day 0 11:00: 1\n"
         "throughput Station Two day 1 10:00: 4\n"},
        {"a kind and a batch of another kind", kDay0, kDay0 + 3, TYieldDataSet::kKindA,
         TYieldDataSet::kBatchB, ""},
        {"parts of days: the days are whole, the hours from From's hour to To",
         kDay0 + 2 + 10.25 / 24, kDay0 + 2.5, "", "",
         "kind Daughter B: tested 1, first pass 0, final pass 0, incomplete 1\n"
         "  Power: 0 of 1 first attempts failed\n"
         "kind Main <A>: tested 1, first pass 0, final pass 1, incomplete 0\n"
         "  =Memory: 1 of 1 first attempts failed\n"
         "  Clocks: 0 of 1 first attempts failed\n"
         "  Power: 0 of 1 first attempts failed\n"
         "batch AB-1: tested 1, first pass 0, final pass 1, incomplete 0\n"
         "batch AB-2: tested 1, first pass 0, final pass 0, incomplete 1\n"
         "station Station One: 2 of 3 first attempts passed\n"
         "station Station Two: 2 of 2 first attempts passed\n"
         "operator bert: 4 of 5 first attempts passed\n"
         "throughput Station Two day 2 10:00: 2\n"},
        {"before any result", kDay0 - 7, kDay0, "", "", ""},
        {"an empty range", kDay0 + 3, kDay0, "", "", ""},
    };
    for (const auto& c : kCases) {
        // SCOPED_TRACE adds the case's Why to any failure in this iteration.
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(Report(c.From, c.To, c.Kind, c.Batch), c.Expected);
    }
}

TEST_P(YieldStoreTest, AResultDatedBeforeTheFirstAttemptTakesItsPlace) {
    const auto& steps = TYieldDataSet::Steps();
    // Stores every step but the last, which is A4's Clocks pass dated the evening before.
    TYieldDataSet set = LoadYieldDataSet(*store_, *epm_, clock_, steps.size() - 1);
    const std::string kindA = TYieldDataSet::kKindA;
    // Before the last step, A4 counts as a kind A board of day 1. Day 0 has 3 boards with 1 first
    // pass. Day 1 has A4 alone, failing Clocks first and passing in the end.
    EXPECT_EQ(Report(kDay0, kDay0 + 1, kindA),
              "kind Main <A>: tested 3, first pass 1, final pass 2, incomplete 1\n"
              "  Clocks: 2 of 3 first attempts failed\n"
              "  =Memory: 0 of 2 first attempts failed\n"
              "  Power: 0 of 3 first attempts failed\n"
              "batch AB-1: tested 3, first pass 1, final pass 2, incomplete 1\n"
              "station Station One: 6 of 8 first attempts passed\n"
              "operator anna: 6 of 8 first attempts passed\n"
              "throughput Station One day 0 09:00: 3\n"
              "throughput Station One day 0 10:00: 3\n"
              "throughput Station One day 0 12:00: 2\n"
              "throughput Station Two day 0 11:00: 1\n");
    EXPECT_EQ(Report(kDay0 + 1, kDay0 + 2, kindA),
              "kind Main <A>: tested 1, first pass 0, final pass 1, incomplete 0\n"
              "  Clocks: 1 of 1 first attempts failed\n"
              "  =Memory: 0 of 1 first attempts failed\n"
              "  Power: 0 of 1 first attempts failed\n"
              "batch AB-1: tested 1, first pass 0, final pass 1, incomplete 0\n"
              "station Station Two: 2 of 3 first attempts passed\n"
              "operator bert: 2 of 3 first attempts passed\n"
              "throughput Station Two day 1 10:00: 4\n");

    // A4's pass of Clocks dated the evening before: A4 is now a board of day
    // 0 that passed first time, and its failing attempt no first attempt.
    StoreYieldStep(set, steps.back(), *epm_, clock_);
    // After the last step, day 0 gains A4 as a first-pass board (tested 3 → 4, first pass 1 → 2).
    // Station One gains the 23:00 hour and one passed first attempt (6 of 8 → 7 of 9).
    EXPECT_EQ(Report(kDay0, kDay0 + 1, kindA),
              "kind Main <A>: tested 4, first pass 2, final pass 3, incomplete 1\n"
              "  Clocks: 2 of 4 first attempts failed\n"
              "  =Memory: 0 of 2 first attempts failed\n"
              "  Power: 0 of 3 first attempts failed\n"
              "batch AB-1: tested 4, first pass 2, final pass 3, incomplete 1\n"
              "station Station One: 7 of 9 first attempts passed\n"
              "operator anna: 7 of 9 first attempts passed\n"
              "throughput Station One day 0 09:00: 3\n"
              "throughput Station One day 0 10:00: 3\n"
              "throughput Station One day 0 12:00: 2\n"
              "throughput Station One day 0 23:00: 1\n"
              "throughput Station Two day 0 11:00: 1\n");
    // Day 1 loses A4 as a board. Its Clocks fail is no longer a first attempt, so Clocks leaves
    // the Pareto and Station Two goes from 2 of 3 to 2 of 2.
    EXPECT_EQ(Report(kDay0 + 1, kDay0 + 2, kindA),
              "kind Main <A>: tested 0, first pass 0, final pass 0, incomplete 0\n"
              "  =Memory: 0 of 1 first attempts failed\n"
              "  Power: 0 of 1 first attempts failed\n"
              "station Station Two: 2 of 2 first attempts passed\n"
              "operator bert: 2 of 2 first attempts passed\n"
              "throughput Station Two day 1 10:00: 4\n");
}

TEST_P(YieldStoreTest, AnUpgradedDatabaseGetsTheCountersOfAFreshCount) {
    LoadYieldDataSet(*store_, *epm_, clock_);
    const std::string counted = CounterRows();
    const std::string report = Report(kDay0, kDay0 + 3);
    // At least one YieldBoards row must start with '{', so the later comparison is not between
    // empty tables.
    ASSERT_NE(counted.find("YieldBoards:\n{"), std::string::npos) << counted;

    // The database as the version before the counters left it, before the
    // wrong passwords and the identity too.
    std::string drop = "DROP TABLE WrongPasswords;\nDROP TABLE DatabaseIdentity;\n";
    for (const auto& table : YieldTables()) {
        drop += "DROP TABLE " + std::string(table.Name) + ";\n";
    }
    // Service and store are closed before another connection rewrites the schema.
    epm_.reset();
    store_.reset();
    // Postgres keeps the schema version in ostrel_schema and SQLite in user_version. Setting them
    // back marks the database as that older version for the reopen.
    if (postgres_) {
        QueryAsAnotherProgram(drop + "UPDATE ostrel_schema SET version = 1;");
    } else {
        QueryAsAnotherProgram(drop + "PRAGMA user_version = 2;");
    }
    Reopen();
    // Recounting from the stored results must rebuild exactly the rows that incremental counting
    // built. The version must come back to the current constant.
    EXPECT_EQ(CounterRows(), counted);
    EXPECT_EQ(Report(kDay0, kDay0 + 3), report);
    EXPECT_EQ(QueryAsAnotherProgram(postgres_ ? "SELECT version FROM ostrel_schema"
                                              : "PRAGMA user_version"),
              std::to_string(postgres_ ? kPgSchemaVersion : kSchemaVersion));

    // Counting goes on from the recounted state.
    testing::TYieldDataSet::TStep retest{"A3",
                                         TYieldDataSet::kMemory,
                                         "Pass",
                                         TYieldDataSet::kStationTwo,
                                         TYieldDataSet::kBert,
                                         2,
                                         15,
                                         0};
    // A fresh set needs only A3's board GUID for the step, looked up through its UniqueID.
    TYieldDataSet set;
    set.Boards["A3"] = QueryAsAnotherProgram("SELECT GUID FROM EPM_Board WHERE UniqueID = 'A3'");
    StoreYieldStep(set, retest, *epm_, clock_);
    // A3's Memory pass takes kind A's incomplete count from 1 to 0. Tested, first pass and final
    // pass stay 5, 2 and 4, which shows counting continued from the recounted rows.
    TYieldReport after = store_->ReadYield({kDay0, kDay0 + 3, TYieldDataSet::kKindA, {}});
    ASSERT_EQ(after.Kinds.size(), 1u);
    const TBoardYield& boards = after.Kinds[0].Boards;
    EXPECT_EQ(std::tie(boards.Tested, boards.FirstPass, boards.FinalPass, boards.Incomplete),
              std::tuple(5, 2, 4, 0));
}

TEST_P(YieldStoreTest, AFailingWriteLeavesTheCountersAsTheyWere) {
    TYieldDataSet set = LoadYieldDataSet(*store_, *epm_, clock_);
    const std::string counted = CounterRows();
    // A Memory fail for A3 at a station never seen before, dated the day before the data. Any
    // leftover would show as a new station row or a day -1 figure.
    auto result = NewRecord<TEPM_TestResult>();
    result->SetGUID(W("{YIELD-UNDONE}"));
    result->SetBoardGUID(W(set.Boards["A3"]));
    result->SetTestGUID(W(TYieldDataSet::kMemory));
    result->SetTestResult(W("Fail"));
    result->SetStationGUID(W("{YIELD-STATION-3}"));
    result->SetStationName(W("Station Three"));
    result->SetLastModifiedDate(kDay0 - 1);
    // The callback throws after Insert, so Write must undo both the record and every counter its
    // insert touched. This is checked three ways: the counter rows are unchanged, the day before
    // reports nothing, and the record is not found.
    EXPECT_THROW(store_->Write([&](IStoreWriter& writer) {
        writer.Insert(*FindRecordTable("EPM_TestResult"), result.As<IPRT_Object>().Get());
        throw std::runtime_error("the write fails after the result is stored");
    }),
                 std::runtime_error);
    EXPECT_EQ(CounterRows(), counted);
    EXPECT_EQ(Report(kDay0 - 1, kDay0), "");
    EXPECT_FALSE(store_->FindRecord("{YIELD-UNDONE}"));
}

TEST_P(YieldStoreTest, ResultsOfOneBoardStoredAtOnceAreAllCounted) {
    // Steps of 0 stores none of the data set's steps, so A9 below is the only board with results.
    TYieldDataSet set = LoadYieldDataSet(*store_, *epm_, clock_, /*steps=*/0);
    // kDay0 + 0.5 is noon of day 0, so the undated results below fall in the 12:00 hour.
    clock_.NowValue = kDay0 + 0.5;
    // A9's first result, a Power pass at Station One. Power's first attempt is therefore taken
    // before the threads start.
    StoreYieldStep(set,
                   {"A9", TYieldDataSet::kPower, "Pass", TYieldDataSet::kStationOne,
                    TYieldDataSet::kAnna, 0, 12, 0},
                   *epm_, clock_);
    // Eight stations at once, each storing a pass of every test of the
    // board's programme: one first attempt per test, every result an hour's.
    constexpr int kStations = 8;
    std::vector<std::thread> stations;
    for (int i = 0; i < kStations; ++i) {
        stations.emplace_back([&] {
            for (const char* test :
                 {TYieldDataSet::kClocks, TYieldDataSet::kMemory, TYieldDataSet::kPower}) {
                // No date is set, so each of the threads' results is dated by the clock at noon.
                auto result = NewRecord<TEPM_TestResult>();
                result->SetBoardGUID(W(set.Boards.at("A9")));
                result->SetTestGUID(W(test));
                result->SetTestResult(W("Pass"));
                result->SetStationGUID(W(TYieldDataSet::kStationTwo));
                result->SetStationName(W("Station Two"));
                epm_->AddTestResult(testing::YieldOperator(TYieldDataSet::kBert), result.Get());
            }
        });
    }
    // Every thread is joined before the report is read, so all 24 results are stored.
    for (auto& station : stations) {
        station.join();
    }
    // 8 stations × 3 tests = 24 results in Station Two's 12:00 hour, but only one first attempt
    // per test. Station Two has 2 of 2 (Clocks and Memory), because Power's first attempt was at
    // Station One.
    EXPECT_EQ(Report(kDay0, kDay0 + 1),
              "kind Main <A>: tested 1, first pass 1, final pass 1, incomplete 0\n"
              "  =Memory: 0 of 1 first attempts failed\n"
              "  Clocks: 0 of 1 first attempts failed\n"
              "  Power: 0 of 1 first attempts failed\n"
              "batch AB-1: tested 1, first pass 1, final pass 1, incomplete 0\n"
              "station Station One: 1 of 1 first attempts passed\n"
              "station Station Two: 2 of 2 first attempts passed\n"
              "operator anna: 1 of 1 first attempts passed\n"
              "operator bert: 2 of 2 first attempts passed\n"
              "throughput Station One day 0 12:00: 1\n"
              "throughput Station Two day 0 12:00: 24\n");
}

// StoreKindName gives each instantiation its readable name.
INSTANTIATE_TEST_SUITE_P(Stores, YieldStoreTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel
