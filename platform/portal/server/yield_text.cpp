/*
 * Builds the terminal text of a yield report. It starts with a heading for the form's range, then
 * prints one aligned row per board kind and, for each kind, a table of its first-time failures.
 * Column widths are measured in UTF-8 characters.
 */
#include "platform/portal/server/yield_text.h"

#include "platform/portal/server/yield_percent.h"

#include <algorithm>
#include <vector>

namespace ostrel {

namespace {

using TRow = std::vector<std::string>;

// Characters, not bytes, of UTF-8 text: its width on a terminal for the
// scripts the portal's names are written in.
size_t Width(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", which is two
    // bytes, counts as one.
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// The rows with the first column left-aligned, the others right-aligned,
// two spaces apart, each line indented.
std::string Aligned(const std::vector<TRow>& rows, const std::string& indent) {
    // Rows may differ in length. widths grows to fit the longest row, and each column's width is
    // its widest cell.
    std::vector<size_t> widths;
    for (const TRow& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], Width(row[i]));
        }
    }
    std::string text;
    for (const TRow& row : rows) {
        std::string line = indent;
        for (size_t i = 0; i < row.size(); ++i) {
            std::string padding(widths[i] - Width(row[i]), ' ');
            // The first column is padded after its text and the others before it. With widths 4
            // and 3, the row {"ab", "7"} becomes "ab" followed by six spaces and "7".
            line += i == 0 ? row[i] + padding : "  " + padding + row[i];
        }
        // This cuts trailing padding. A line of spaces alone becomes empty, because npos + 1 wraps
        // to 0.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

std::string Percent(int64_t part, int64_t whole) {
    std::string text = PercentText(part, whole);
    // An empty PercentText is shown as "-"; any other figure gets a " %" suffix.
    return text.empty() ? "-" : text + " %";
}

} // namespace

std::string YieldText(const TYieldReport& report, const TYieldForm& form) {
    std::string text = "Yield from " + form.From + " to " + form.To + "\n\n";
    // With no kinds, the text is only the heading and this line.
    if (report.Kinds.empty()) {
        return text + "No board was tested in this range.\n";
    }
    std::vector<TRow> kinds = {{"Board kind", "Tested", "First pass", "First-pass yield",
                                "Final pass", "Final yield", "Incomplete"}};
    for (const TKindYield& kind : report.Kinds) {
        const TBoardYield& boards = kind.Boards;
        kinds.push_back({kind.KindName, std::to_string(boards.Tested),
                         std::to_string(boards.FirstPass), Percent(boards.FirstPass, boards.Tested),
                         std::to_string(boards.FinalPass), Percent(boards.FinalPass, boards.Tested),
                         std::to_string(boards.Incomplete)});
    }
    text += Aligned(kinds, "");
    for (const TKindYield& kind : report.Kinds) {
        text += "\nFirst-time failures of " + kind.KindName + ":\n";
        // A kind with no test first-attempted in the range prints "none" instead of an empty
        // table.
        if (kind.Pareto.empty()) {
            text += "  none\n";
            continue;
        }
        std::vector<TRow> tests = {{"Test", "Failed first", "First attempts", "Share"}};
        for (const TTestFailures& test : kind.Pareto) {
            tests.push_back({test.TestName, std::to_string(test.FirstFailures),
                             std::to_string(test.FirstAttempts),
                             Percent(test.FirstFailures, test.FirstAttempts)});
        }
        text += Aligned(tests, "  ");
    }
    return text;
}

} // namespace ostrel
