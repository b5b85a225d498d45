// The yield page, CSV and text table drawn from a report made by hand: the
// figures appear where a reader looks for them, every text from records is
// escaped for its format, and every figure links to its record.
#include "platform/portal/server/request_refused.h"
#include "platform/portal/server/yield_csv.h"
#include "platform/portal/server/yield_page.h"
#include "platform/portal/server/yield_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Fixed GUIDs so the expected strings can embed them directly.
constexpr const char* kKind = "{11111111-1111-1111-1111-111111111111}";
constexpr const char* kTest = "{22222222-2222-2222-2222-222222222222}";
constexpr const char* kBatch = "{33333333-3333-3333-3333-333333333333}";
constexpr const char* kStation = "{44444444-4444-4444-4444-444444444444}";

// Builds expected dates; every call in this file passes a valid date.
TDateTime Day(int year, int month, int day) {
    TDateTime value = 0;
    TryEncodeDate(year, month, day, value);
    return value;
}

// Only the range is set; the last two fields stay empty.
TYieldForm Form() {
    return {"2026-03-01", "2026-03-02", "", ""};
}

// One kind with hostile names: a test whose name is a spreadsheet formula and
// one with markup, quotes and commas.
TYieldReport Report() {
    // The kind figures are tested 4, first pass 1 (25.0 %), final pass 3 (75.0 %) and incomplete
    // 1. Each Pareto row gives failures before attempts, so 2 and 4 print as 50.0 %.
    TYieldReport report;
    TKindYield kind{kKind, "QB <KX2> & \"Co\"", {4, 1, 3, 1}, {}};
    kind.Pareto.push_back({kTest, "=HYPERLINK(\"x\")", 2, 4});
    kind.Pareto.push_back({"{55555555-5555-5555-5555-555555555555}", "LEDs <b>, 'walk'", 1, 3});
    kind.Pareto.push_back({"{66666666-6666-6666-6666-666666666666}", "Power", 0, 4});
    report.Kinds.push_back(kind);
    report.Batches.push_back({kBatch, "AB-1", kKind, {4, 1, 3, 1}});
    // The station and operator rows both show 6 of 9 first attempts passed, which prints as 66.7
    // %.
    report.Stations.push_back({kStation, "Station <1>", 9, 6});
    report.Operators.push_back({"{77777777-7777-7777-7777-777777777777}", "@op", 9, 6});
    // The first throughput point is 09:00 on 1 March; the second is one hour later, at 10:00.
    TDateTime hour = Day(2026, 3, 1) + 9.0 / 24;
    report.Throughput.push_back({kStation, "Station <1>", hour, 5});
    report.Throughput.push_back({kStation, "Station <1>", hour + 1.0 / 24, 4});
    return report;
}

// Every field is quoted and its inner quotes are doubled. Fields starting with =, +, -, @, a tab
// or a carriage return get a leading apostrophe, while an '=' later in the field, as in "a=1", is
// left alone.
TEST(YieldCsvTest, FieldsAreQuotedAndFormulasNeutralised) {
    struct TCase {
        const char* Text;
        const char* Field;
    };
    const TCase cases[] = {
        {"plain", "\"plain\""}, {"=SUM(A1)", "\"'=SUM(A1)\""},  {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},      {"@cmd", "\"'@cmd\""},          {"\tx", "\"'\tx\""},
        {"\rx", "\"'\rx\""},    {"a,\"b\"", "\"a,\"\"b\"\"\""}, {"a=1", "\"a=1\""},
        {"", "\"\""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(CsvField(c.Text), c.Field) << c.Text;
    }
}

TEST(YieldCsvTest, BlocksCarryTheFigures) {
    std::string csv = YieldCsv(Report(), Form());
    EXPECT_THAT(csv, HasSubstr("\"Yield from\",\"2026-03-01\",\"to\",\"2026-03-02\"\r\n"));
    EXPECT_THAT(csv, HasSubstr("\"QB <KX2> & \"\"Co\"\"\",\"" + std::string(kKind) +
                               "\",\"4\",\"1\",\"25.0\",\"3\",\"75.0\",\"1\"\r\n"));
    EXPECT_THAT(csv, HasSubstr(",\"'=HYPERLINK(\"\"x\"\")\",\"" + std::string(kTest) +
                               "\",\"2\",\"4\",\"50.0\"\r\n"));
    EXPECT_THAT(csv, HasSubstr("\"LEDs <b>, 'walk'\""));
    EXPECT_THAT(csv, HasSubstr("\"'@op\",\"{77777777-7777-7777-7777-777777777777}\",\"9\",\"6\","
                               "\"66.7\"\r\n"));
    EXPECT_THAT(csv, HasSubstr("\"Station <1>\",\"" + std::string(kStation) +
                               "\",\"2026-03-01 10:00:00\",\"4\"\r\n"));
    // No field anywhere starts a formula.
    EXPECT_THAT(csv, Not(HasSubstr(",\"=")));
    // This can only hold if the '=' and '@' guard applies to every block: kinds, Pareto, batches,
    // stations, operators and throughput.
    EXPECT_THAT(csv, Not(HasSubstr(",\"@")));
}

// The columns widen to fit the longest kind name and test name. Plain text leaves markup and
// quotes unescaped.
TEST(YieldTextTest, KindsAndFailuresLineUp) {
    std::string text = YieldText(Report(), Form());
    EXPECT_EQ(text, "Yield from 2026-03-01 to 2026-03-02\n"
                    "\n"
                    "Board kind       Tested  First pass  First-pass yield  Final pass  "
                    "Final yield  Incomplete\n"
                    "QB <KX2> & \"Co\"       4           1            25.0 %           3  "
                    "     75.0 %           1\n"
                    "\n"
                    "First-time failures of QB <KX2> & \"Co\":\n"
                    "  Test              Failed first  First attempts   Share\n"
                    "  =HYPERLINK(\"x\")              2               4  50.0 %\n"
                    "  LEDs <b>, 'walk'             1               3  33.3 %\n"
                    "  Power                        0               4   0.0 %\n");
    // An empty report prints a notice instead of an empty table.
    EXPECT_EQ(YieldText({}, Form()),
              "Yield from 2026-03-01 to 2026-03-02\n\nNo board was tested in this range.\n");
}

TEST(YieldPageTest, FiguresAreEscapedAndLinked) {
    // These choices fill the form's kind and batch lists.
    TYieldChoices choices{{{kKind, "QB <KX2> & \"Co\""}}, {{kBatch, "AB-1"}}};
    std::string page = YieldPage(Report(), Form(), choices);
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/" + std::string(kKind) +
                                "\">QB &lt;KX2&gt; &amp; &quot;Co&quot;</a></td>"
                                "<td class=\"n\">4</td><td class=\"n\">1</td>"
                                "<td class=\"n\">25.0&nbsp;%</td><td class=\"n\">3</td>"
                                "<td class=\"n\">75.0&nbsp;%</td><td class=\"n\">1</td>"));
    // The Pareto bars link to their tests, names escaped inside the SVG.
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/" + std::string(kTest) + "\"><title>"));
    EXPECT_THAT(page, HasSubstr(">=HYPERLINK(&quot;x&quot;)</text>"));
    EXPECT_THAT(page, HasSubstr(">LEDs &lt;b&gt;, &#39;walk&#39;</text>"));
    EXPECT_THAT(page, HasSubstr(">2 of 4 (50.0 %)</text>"));
    // None of the three names with markup may appear raw anywhere on the page.
    EXPECT_THAT(page, Not(HasSubstr("<b>")));
    EXPECT_THAT(page, Not(HasSubstr("<KX2>")));
    EXPECT_THAT(page, Not(HasSubstr("<1>")));
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/" + std::string(kBatch) + "\">AB-1</a>"));
    EXPECT_THAT(page, HasSubstr("<a href=\"/records/" + std::string(kStation) +
                                "\">Station &lt;1&gt;</a>"));
    // Operators are accounts, which have no record page.
    EXPECT_THAT(page, Not(HasSubstr("/records/{77777777")));
    // The form keeps the choices; the CSV link carries them.
    EXPECT_THAT(page, HasSubstr("name=\"from\" value=\"2026-03-01\""));
    EXPECT_THAT(page, HasSubstr("<option value=\"" + std::string(kKind) + "\">"));
    // The '&' between parameters is itself escaped inside the href attribute.
    EXPECT_THAT(page, HasSubstr("href=\"/yield.csv?from=2026-03-01&amp;to=2026-03-02\""));
}

// The plot spans x 44 to 470, so an hour is 426/24 = 17.75 wide, and 09:00's middle is 44 + 9.5 ×
// 17.75 = 212.6. The y value runs from 190 at zero to 12 at the maximum of 5, so 4 lands at 190 −
// 0.8 × 178 = 47.6.
TEST(YieldPageTest, ThroughputLinesDropToZeroBesideHoursWithoutResults) {
    TDateTime from = Day(2026, 3, 1);
    std::string chart =
        ThroughputChart(Report().Throughput, TThroughputPeriod::Hour, from, from + 1);
    // 44..470 across the day: 08:00 (zero), 09:00 (5, the top), 10:00 (4),
    // 11:00 (zero), each at the middle of its hour.
    EXPECT_THAT(chart, HasSubstr("d=\"M194.9 190.0L212.6 12.0L230.4 47.6L248.1 190.0\""));
    EXPECT_THAT(chart, HasSubstr(">5</text>"));
    EXPECT_THAT(chart, HasSubstr(">2026-03-01</text>"));
}

// The same points as a month's days: a day's total at the middle of its day,
// and the day labels in the CSV.
TEST(YieldPageTest, ALongRangesThroughputIsDrawnAndListedPerDay) {
    TYieldReport report = Report();
    report.ThroughputPeriod = TThroughputPeriod::Day;
    report.Throughput[0].Start = Day(2026, 3, 1);
    report.Throughput[1].Start = Day(2026, 3, 2);
    TDateTime from = Day(2026, 3, 1);
    std::string chart =
        ThroughputChart(report.Throughput, report.ThroughputPeriod, from, from + 30);
    // 44..470 across 30 days: 1 March (5, the top), 2 March (4), 3 March
    // (zero); nothing before the range.
    EXPECT_THAT(chart, HasSubstr("d=\"M51.1 12.0L65.3 47.6L79.5 190.0\""));
    EXPECT_THAT(chart, HasSubstr("aria-label=\"Results per day by station\""));
    TYieldForm month{"2026-03-01", "2026-03-30", "", ""};
    EXPECT_THAT(YieldPage(report, month, {}), HasSubstr("<h2>Results per day</h2>"));
    std::string csv = YieldCsv(report, month);
    EXPECT_THAT(csv,
                HasSubstr("\"Results per day\"\r\n\"Station\",\"GUID\",\"Day\",\"Results\"\r\n"));
    EXPECT_THAT(csv, HasSubstr("\"Station <1>\",\"" + std::string(kStation) +
                               "\",\"2026-03-02\",\"4\"\r\n"));
    EXPECT_THAT(csv, Not(HasSubstr("Results per hour")));
}

// "Now" is 18:00 on 31 March. The default range is thirty days ending today, 2 to 31 March. The
// query's end is the midnight after the chosen "to" date, and braces in the kind are
// percent-encoded.
TEST(YieldFormTest, ReadsRangesAndRefusesMalformedOnes) {
    auto read = [](std::map<std::string, std::string> params) {
        return ReadYieldForm(
            [&](const std::string& name) { return params.contains(name) ? params[name] : ""; },
            Day(2026, 3, 31) + 0.75);
    };
    TYieldForm defaults = read({});
    EXPECT_EQ(defaults.From, "2026-03-02");
    EXPECT_EQ(defaults.To, "2026-03-31");
    TYieldForm chosen = read({{"from", "2026-02-01"}, {"to", "2026-02-28"}, {"kind", kKind}});
    TYieldQuery query = YieldQueryOf(chosen);
    EXPECT_EQ(query.From, Day(2026, 2, 1));
    EXPECT_EQ(query.To, Day(2026, 3, 1));
    EXPECT_EQ(query.BoardKindGuid, kKind);
    EXPECT_EQ(YieldQueryString(chosen), "from=2026-02-01&to=2026-02-28&kind=%7B11111111-1111-"
                                        "1111-1111-111111111111%7D");
    for (const auto& params : std::vector<std::map<std::string, std::string>>{
             {{"from", "2026-2-1"}},
             {{"to", "2026-02-30"}},
             {{"from", "2026-03-05"}, {"to", "2026-03-04"}},
         }) {
        EXPECT_THROW(read(params), ERequestRefused) << params.begin()->second;
    }
}

// Names match regardless of case, GUIDs match exactly, and an empty choice means no filter. An
// unknown name is refused, and so is a GUID that is not in the list.
TEST(YieldFormTest, KindsAndBatchesAreChosenByGuidOrName) {
    const std::vector<TYieldChoice> kinds = {{kKind, "QB-KX2"}, {kTest, "DB-IO8"}};
    EXPECT_EQ(ChosenGuid(kinds, "qb-kx2", "board kind"), kKind);
    EXPECT_EQ(ChosenGuid(kinds, kTest, "board kind"), kTest);
    EXPECT_EQ(ChosenGuid(kinds, "", "board kind"), "");
    EXPECT_THROW(ChosenGuid(kinds, "TB-BIST", "board kind"), ERequestRefused);
    EXPECT_THROW(ChosenGuid(kinds, kBatch, "board kind"), ERequestRefused);
}

} // namespace
} // namespace ostrel
