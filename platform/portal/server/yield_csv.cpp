/*
 * Writes the yield report as CSV text. Every field goes through CsvField quoting, and every row
 * ends in CRLF. YieldCsv writes the range row first and then each table as a title row plus a
 * header row, in a fixed order. Because the range row is already written, every table block gets
 * an empty line before it.
 */
#include "platform/portal/server/yield_csv.h"

#include "platform/portal/server/record_tables.h"
#include "platform/portal/server/yield_percent.h"

#include <initializer_list>

namespace ostrel {

namespace {

// Each field is quoted, so an empty field appears as two quotes; a row with no fields would be
// just CRLF.
void AddRow(std::string& csv, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) {
            csv += ',';
        }
        first = false;
        csv += CsvField(field);
    }
    csv += "\r\n";
}

// No blank line is added to empty text, so a block written first would open the output directly.
void AddBlock(std::string& csv, std::string_view title) {
    if (!csv.empty()) {
        csv += "\r\n";
    }
    AddRow(csv, {title});
}

std::string Number(int64_t value) {
    return std::to_string(value);
}

void AddBoardFigures(std::string& csv, std::string_view name, std::string_view guid,
                     const TBoardYield& boards) {
    // The field order matches the eight header columns of the kinds and batches tables, and each
    // percentage is taken of the boards tested.
    AddRow(csv, {name, guid, Number(boards.Tested), Number(boards.FirstPass),
                 PercentText(boards.FirstPass, boards.Tested), Number(boards.FinalPass),
                 PercentText(boards.FinalPass, boards.Tested), Number(boards.Incomplete)});
}

void AddAttempts(std::string& csv, std::string_view title,
                 const std::vector<TAttemptYield>& groups) {
    AddBlock(csv, title);
    AddRow(csv, {"Name", "GUID", "First attempts", "First passes", "First-pass yield %"});
    for (const TAttemptYield& group : groups) {
        AddRow(csv, {group.Name, group.Guid, Number(group.FirstAttempts), Number(group.FirstPasses),
                     PercentText(group.FirstPasses, group.FirstAttempts)});
    }
}

} // namespace

std::string CsvField(std::string_view text) {
    std::string field = "\"";
    // The apostrophe goes inside the quotes, before the text: -5 becomes "'-5". A quote is
    // doubled, so a"b becomes "a""b".
    if (!text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' ||
                          text.front() == '@' || text.front() == '\t' || text.front() == '\r')) {
        field += '\'';
    }
    for (char c : text) {
        if (c == '"') {
            field += '"';
        }
        field += c;
    }
    field += '"';
    return field;
}

std::string YieldCsv(const TYieldReport& report, const TYieldForm& form) {
    std::string csv;
    AddRow(csv, {"Yield from", form.From, "to", form.To});

    AddBlock(csv, "Board kinds");
    AddRow(csv, {"Board kind", "GUID", "Boards tested", "First pass", "First-pass yield %",
                 "Final pass", "Final yield %", "Incomplete"});
    for (const TKindYield& kind : report.Kinds) {
        AddBoardFigures(csv, kind.KindName, kind.KindGuid, kind.Boards);
    }

    AddBlock(csv, "First-time failures");
    AddRow(csv, {"Board kind", "Test", "Test GUID", "First-time failures", "First attempts",
                 "First-time failure %"});
    for (const TKindYield& kind : report.Kinds) {
        // Each Pareto row repeats its board kind's name, since this block lists the tests of all
        // kinds together.
        for (const TTestFailures& test : kind.Pareto) {
            AddRow(csv, {kind.KindName, test.TestName, test.TestGuid, Number(test.FirstFailures),
                         Number(test.FirstAttempts),
                         PercentText(test.FirstFailures, test.FirstAttempts)});
        }
    }

    AddBlock(csv, "Assembly batches, lowest first-pass yield first");
    AddRow(csv, {"Assembly batch", "GUID", "Boards tested", "First pass", "First-pass yield %",
                 "Final pass", "Final yield %", "Incomplete"});
    for (const TBatchYield& batch : report.Batches) {
        AddBoardFigures(csv, batch.BatchName, batch.BatchGuid, batch.Boards);
    }

    AddAttempts(csv, "Stations", report.Stations);
    AddAttempts(csv, "Operators", report.Operators);

    // Throughput rows show a day text for daily periods and a full date-time for any other period,
    // with the column header chosen to match.
    const bool daily = report.ThroughputPeriod == TThroughputPeriod::Day;
    AddBlock(csv, ThroughputHeading(report.ThroughputPeriod));
    AddRow(csv, {"Station", "GUID", daily ? "Day" : "Hour", "Results"});
    for (const TThroughputPoint& point : report.Throughput) {
        AddRow(csv,
               {point.StationName, point.StationGuid,
                daily ? DayText(point.Start) : DateTimeText(point.Start), Number(point.Results)});
    }
    return csv;
}

} // namespace ostrel
