/*
 * Builds the HTML of the yield page from a read report, the form's current values and the lists of
 * kinds and batches offered. YieldPage puts together the form, a short explanation with a CSV link
 * that carries the same choices, the kinds table, a failure bar chart for each kind with a
 * first-time failure, the tables of batches, stations and operators, and the throughput line
 * chart. The tables share the same cell helpers and headings. Both charts are SVG text scaled to
 * the largest value they show. ThroughputChart needs each station's points next to each other and
 * in time order.
 */
#include "platform/portal/server/yield_page.h"

#include "platform/portal/server/html_page.h"
#include "platform/portal/server/record_tables.h"
#include "platform/portal/server/yield_percent.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace ostrel {

namespace {

// A TDateTime counts days, so an hour is a 24th of one. The chart steps back by it from the
// range's end to reach the range's last day.
constexpr double kHour = 1.0 / 24;

// The line colours and dash patterns of the stations' lines, told apart also
// in a black and white print.
struct TLineStyle {
    const char* Colour;
    const char* Dashes;
};
// Six styles are taken in turn by station index modulo their count, so a seventh station gets the
// first style again.
constexpr TLineStyle kLineStyles[] = {
    {"#1f5fa8", "none"},    {"#c2410c", "6 3"}, {"#15803d", "2 2"},
    {"#7e22ce", "8 3 2 3"}, {"#a16207", "4 4"}, {"#0f766e", "1 3"},
};

// Formats coordinates and widths with one decimal, such as 82.5 or 257.0.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// When whole is 0, PercentText gives empty text, and the cell shows an en dash instead of a share.
// An example is a group with no tested boards.
std::string PercentCell(int64_t part, int64_t whole) {
    std::string text = PercentText(part, whole);
    return "<td class=\"n\">" + (text.empty() ? std::string("&ndash;") : text + "&nbsp;%") +
           "</td>";
}

std::string CountCell(int64_t value) {
    return "<td class=\"n\">" + std::to_string(value) + "</td>";
}

// The empty value comes first and stands for all. A record is marked selected when its GUID equals
// chosen, so an empty choice marks none of them and the browser shows the first option.
std::string Options(const std::vector<TYieldChoice>& choices, const std::string& chosen,
                    const char* allText) {
    std::string html = "<option value=\"\">" + std::string(allText) + "</option>";
    for (const TYieldChoice& choice : choices) {
        html += "<option value=\"" + EscapeHtml(choice.Guid) + "\"" +
                (choice.Guid == chosen ? " selected" : "") + ">" + EscapeHtml(choice.Name) +
                "</option>";
    }
    return html;
}

// The form is sent by GET back to /yield, with field names from, to, kind and batch. These are the
// names YieldQueryString writes.
std::string Form(const TYieldForm& form, const TYieldChoices& choices) {
    return "<form class=\"query\" method=\"get\" action=\"/yield\">"
           "<label>From <input type=\"date\" name=\"from\" value=\"" +
           EscapeHtml(form.From) +
           "\"></label>"
           "<label>To <input type=\"date\" name=\"to\" value=\"" +
           EscapeHtml(form.To) +
           "\"></label>"
           "<label>Board kind <select name=\"kind\">" +
           Options(choices.Kinds, form.Kind, "All kinds") +
           "</select></label>"
           "<label>Assembly batch <select name=\"batch\">" +
           Options(choices.Batches, form.Batch, "All batches") +
           "</select></label>"
           "<button type=\"submit\">Show</button></form>\n";
}

// Writes six cells in the order of kBoardHeadings. Both yields are shares of all tested boards,
// incomplete ones included. For example, Tested 10, FirstPass 7, FinalPass 9 and Incomplete 1 give
// 70.0 % and 90.0 %.
std::string BoardCells(const TBoardYield& boards) {
    return CountCell(boards.Tested) + CountCell(boards.FirstPass) +
           PercentCell(boards.FirstPass, boards.Tested) + CountCell(boards.FinalPass) +
           PercentCell(boards.FinalPass, boards.Tested) + CountCell(boards.Incomplete);
}

const char* kBoardHeadings = "<th class=\"n\">Boards tested</th><th class=\"n\">First pass</th>"
                             "<th class=\"n\">First-pass yield</th><th class=\"n\">Final pass</th>"
                             "<th class=\"n\">Final yield</th><th class=\"n\">Incomplete</th>";

std::string KindsTable(const TYieldReport& report) {
    std::string html = "<h2>Board kinds</h2>\n";
    if (report.Kinds.empty()) {
        return html + "<p>No board was tested in this range.</p>\n";
    }
    html += "<div class=\"scroll\"><table><tr><th>Board kind</th>" + std::string(kBoardHeadings) +
            "</tr>\n";
    for (const TKindYield& kind : report.Kinds) {
        html += "<tr><td>" + RecordLink(kind.KindGuid, kind.KindName) + "</td>" +
                BoardCells(kind.Boards) + "</tr>\n";
    }
    return html + "</table></div>\n";
}

// Rows keep the report's order. A batch's kind name is looked up in the form's kind list, and a
// kind missing from that list is shown by its GUID.
std::string BatchesTable(const TYieldReport& report,
                         const std::map<std::string, std::string>& kindNames) {
    std::string html = "<h2>Assembly batches, lowest first-pass yield first</h2>\n";
    if (report.Batches.empty()) {
        return html + "<p>No batch had a board tested in this range.</p>\n";
    }
    html += "<div class=\"scroll\"><table><tr><th>Assembly batch</th><th>Board kind</th>" +
            std::string(kBoardHeadings) + "</tr>\n";
    for (const TBatchYield& batch : report.Batches) {
        auto kind = kindNames.find(batch.KindGuid);
        html +=
            "<tr><td>" + RecordLink(batch.BatchGuid, batch.BatchName) + "</td><td>" +
            RecordLink(batch.KindGuid, kind == kindNames.end() ? batch.KindGuid : kind->second) +
            "</td>" + BoardCells(batch.Boards) + "</tr>\n";
    }
    return html + "</table></div>\n";
}

// Stations are records; operators are accounts, which have no page.
std::string AttemptsTable(const char* title, const char* nameHeading,
                          const std::vector<TAttemptYield>& groups, bool linked) {
    std::string html = "<h2>" + std::string(title) + "</h2>\n";
    if (groups.empty()) {
        return html + "<p>No first attempt in this range names its " +
               std::string(linked ? "station" : "operator") + ".</p>\n";
    }
    html += "<div class=\"scroll\"><table><tr><th>" + std::string(nameHeading) +
            "</th><th class=\"n\">First attempts</th><th class=\"n\">First passes</th>"
            "<th class=\"n\">First-pass yield</th></tr>\n";
    for (const TAttemptYield& group : groups) {
        // An empty name shows as (not named). linked decides both whether a link is written and
        // which word the sentence for an empty table uses.
        std::string name = group.Name.empty() ? "(not named)" : group.Name;
        html += "<tr><td>" + (linked ? RecordLink(group.Guid, name) : EscapeHtml(name)) + "</td>" +
                CountCell(group.FirstAttempts) + CountCell(group.FirstPasses) +
                PercentCell(group.FirstPasses, group.FirstAttempts) + "</tr>\n";
    }
    return html + "</table></div>\n";
}

// One station's line: its periods with results, dropping to zero beside
// periods without any, within the range.
std::vector<std::pair<double, int64_t>> LinePoints(const std::vector<TThroughputPoint>& points,
                                                   TDateTime step, TDateTime from, TDateTime to) {
    // Where two points are more than one and a half steps apart, a zero goes one step after the
    // earlier point and one step before the later one, so the line drops to the axis across the
    // gap. Example: with a step of 1 day, from 1, to 8 and points at 2, 3 and 6, the line is 1:0,
    // 2, 3, 4:0, 5:0, 6, 7:0.
    std::vector<std::pair<double, int64_t>> line;
    auto addZero = [&](double start) {
        // A zero is kept only inside the range, counting from half a step before from, and only if
        // it falls strictly after the last point. This strict test means a one-period gap between
        // points at 3 and 5 gives a single 4:0.
        if (start >= from - step / 2 && start < to && (line.empty() || line.back().first < start)) {
            line.emplace_back(start, 0);
        }
    };
    for (const TThroughputPoint& point : points) {
        if (line.empty() || point.Start - line.back().first > 1.5 * step) {
            if (!line.empty()) {
                addZero(line.back().first + step);
            }
            addZero(point.Start - step);
        }
        line.emplace_back(point.Start, point.Results);
    }
    if (!line.empty()) {
        addZero(line.back().first + step);
    }
    return line;
}

} // namespace

// Draws one row of 40 units per test, in the given order, with the test name above its bar. A bar
// is 330 units times the test's failures divided by the most failures of any test, so with most 8,
// a test with 2 failures gets 82.5. most starts at 1, so an all-zero list is still safe to divide
// by. Each bar is at least 1 unit wide.
std::string ParetoChart(const TKindYield& kind) {
    constexpr int kWidth = 480;
    constexpr int kRow = 40;
    constexpr int kBarSpace = 330;
    int64_t most = 1;
    for (const TTestFailures& test : kind.Pareto) {
        most = std::max(most, test.FirstFailures);
    }
    int height = static_cast<int>(kind.Pareto.size()) * kRow + 4;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                      std::to_string(kWidth) + " " + std::to_string(height) + "\" width=\"" +
                      std::to_string(kWidth) + "\" role=\"img\" aria-label=\"" +
                      EscapeHtml("Tests of " + kind.KindName + " by first-time failures") +
                      "\" font-family=\"sans-serif\" font-size=\"14\">\n";
    int y = 0;
    for (const TTestFailures& test : kind.Pareto) {
        double length = static_cast<double>(kBarSpace) * static_cast<double>(test.FirstFailures) /
                        static_cast<double>(most);
        std::string share = PercentText(test.FirstFailures, test.FirstAttempts);
        std::string label = std::to_string(test.FirstFailures) + " of " +
                            std::to_string(test.FirstAttempts) + " (" + share + " %)";
        svg += "<a href=\"" + EscapeHtml(RecordPath(test.TestGuid)) + "\"><title>" +
               EscapeHtml(test.TestName + ": " + label + " failed at the first attempt") +
               "</title><text x=\"0\" y=\"" + std::to_string(y + 15) + "\" fill=\"#111\">" +
               EscapeHtml(test.TestName) + "</text><rect x=\"0\" y=\"" + std::to_string(y + 20) +
               "\" width=\"" + Number(std::max(length, 1.0)) +
               "\" height=\"14\" fill=\"#b3141b\"/><text x=\"" + Number(length + 6) + "\" y=\"" +
               std::to_string(y + 32) + "\" font-size=\"13\" fill=\"#111\">" + EscapeHtml(label) +
               "</text></a>\n";
        y += kRow;
    }
    return svg + "</svg>\n";
}

// Starts a new station at each change of station GUID or name among consecutive points. most is
// the largest count, at least 1, and it labels the top of the scale.
std::string ThroughputChart(const std::vector<TThroughputPoint>& points, TThroughputPeriod period,
                            TDateTime from, TDateTime to) {
    const TDateTime step = LengthOf(period);
    constexpr double kLeft = 44;
    constexpr double kRight = 470;
    constexpr double kTop = 12;
    constexpr double kBottom = 190;
    std::vector<std::vector<TThroughputPoint>> stations;
    int64_t most = 1;
    for (const TThroughputPoint& point : points) {
        if (stations.empty() || stations.back().front().StationGuid != point.StationGuid ||
            stations.back().front().StationName != point.StationName) {
            stations.emplace_back();
        }
        stations.back().push_back(point);
        most = std::max(most, point.Results);
    }
    // The span is at least one step, so a range shorter than a period still has a width.
    double span = std::max(to - from, step);
    // Each period is placed at its middle and clamped into the plot. With from 0, to 7 days and a
    // daily step, the span is 7, and a period starting on day 3 lands at 44 + 426 × 3.5 / 7 = 257.
    auto x = [&](double start) {
        return kLeft + (kRight - kLeft) * std::clamp((start + step / 2 - from) / span, 0.0, 1.0);
    };
    // Zero lies on the axis at 190 and most at the top, 12. With most 40, 10 results are drawn at
    // 190 − 178 × 0.25 = 145.5.
    auto y = [&](int64_t results) {
        return kBottom -
               (kBottom - kTop) * static_cast<double>(results) / static_cast<double>(most);
    };
    // The axis runs down the left edge and then along the bottom. Its labels show the ends of the
    // scale and the range's first and last days.
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 480 222\" "
                      "width=\"480\" role=\"img\" aria-label=\"" +
                      std::string(ThroughputHeading(period)) +
                      " by station\" font-family=\"sans-serif\" font-size=\"13\">\n"
                      "<path d=\"M" +
                      Number(kLeft) + " " + Number(kTop) + "V" + Number(kBottom) + "H" +
                      Number(kRight) +
                      "\" fill=\"none\" stroke=\"#555\"/>\n"
                      "<text x=\"" +
                      Number(kLeft - 4) + "\" y=\"" + Number(kTop + 5) + "\" text-anchor=\"end\">" +
                      std::to_string(most) + "</text><text x=\"" + Number(kLeft - 4) + "\" y=\"" +
                      Number(kBottom) + "\" text-anchor=\"end\">0</text>\n<text x=\"" +
                      Number(kLeft) + "\" y=\"" + Number(kBottom + 18) + "\">" + DayText(from) +
                      "</text><text x=\"" + Number(kRight) + "\" y=\"" + Number(kBottom + 18) +
                      "\" text-anchor=\"end\">" + DayText(to - kHour) + "</text>\n";
    // Line i and legend entry i use the same style index, so each swatch matches its line.
    for (size_t i = 0; i < stations.size(); ++i) {
        const TLineStyle& style = kLineStyles[i % std::size(kLineStyles)];
        std::string path;
        for (const auto& [start, results] : LinePoints(stations[i], step, from, to)) {
            path += (path.empty() ? "M" : "L") + Number(x(start)) + " " + Number(y(results));
        }
        svg += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + style.Colour +
               "\" stroke-width=\"2\" stroke-dasharray=\"" + style.Dashes + "\"><title>" +
               EscapeHtml(stations[i].front().StationName) + "</title></path>\n";
    }
    svg += "</svg>\n";
    if (stations.empty()) {
        return svg;
    }
    svg += "<ul class=\"legend\" style=\"list-style:none;padding:0\">";
    for (size_t i = 0; i < stations.size(); ++i) {
        const TLineStyle& style = kLineStyles[i % std::size(kLineStyles)];
        std::string name = stations[i].front().StationName;
        svg += "<li><svg width=\"28\" height=\"10\" style=\"display:inline\"><path d=\"M0 5H28\" "
               "stroke=\"" +
               std::string(style.Colour) + "\" stroke-width=\"3\" stroke-dasharray=\"" +
               style.Dashes + "\"/></svg> " +
               RecordLink(stations[i].front().StationGuid, name.empty() ? "(not named)" : name) +
               "</li>";
    }
    return svg + "</ul>\n";
}

std::string YieldPage(const TYieldReport& report, const TYieldForm& form,
                      const TYieldChoices& choices) {
    std::map<std::string, std::string> kindNames;
    for (const TYieldChoice& kind : choices.Kinds) {
        kindNames[kind.Guid] = kind.Name;
    }
    // The query is HTML-escaped because it sits inside an href attribute.
    std::string query = YieldQueryString(form);
    std::string body = Form(form, choices);
    body += "<p>From " + EscapeHtml(form.From) + " to " + EscapeHtml(form.To) +
            ". A board counts in the range of its first result. It passes first time when the "
            "first result of every test of its kind's programme is a pass, and finally when the "
            "latest one is. <a href=\"/yield.csv?" +
            EscapeHtml(query) + "\">These figures as CSV</a>.</p>\n";
    body += KindsTable(report);
    for (const TKindYield& kind : report.Kinds) {
        body +=
            "<h2>First-time failures of " + RecordLink(kind.KindGuid, kind.KindName) + "</h2>\n";
        // A kind whose tests all passed at their first attempt gets a sentence instead of a chart
        // of bars that are all empty.
        bool anyFailure = std::any_of(kind.Pareto.begin(), kind.Pareto.end(),
                                      [](const TTestFailures& t) { return t.FirstFailures > 0; });
        body += anyFailure ? "<p>Boards failing each test at its first attempt, of the boards "
                             "that ran it.</p>\n" +
                                 ParetoChart(kind)
                           : std::string("<p>No test failed at its first attempt.</p>\n");
    }
    body += BatchesTable(report, kindNames);
    body += AttemptsTable("Stations", "Station", report.Stations, true);
    body += AttemptsTable("Operators", "Operator", report.Operators, false);
    // The chart spans the same instants the store was asked for, not the day texts of the form.
    TYieldQuery range = YieldQueryOf(form);
    body += "<h2>" + std::string(ThroughputHeading(report.ThroughputPeriod)) + "</h2>\n" +
            ThroughputChart(report.Throughput, report.ThroughputPeriod, range.From, range.To);
    return HtmlPage("Yield", body);
}

} // namespace ostrel
