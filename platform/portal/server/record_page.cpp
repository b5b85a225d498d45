#include "platform/portal/server/record_page.h"

#include "common/ascii_text.h"
#include "common/com/guard.h"
#include "platform/portal/server/record_tables.h"

#include <cctype>

namespace ostrel {

namespace {

// The columns that carry a record's name, by preference.
constexpr std::string_view kNameColumns[] = {
    "UniqueID",       "BoardKindName", "TestClassName",     "StageName",
    "StationName",    "SiteName",      "ConfigurationName", "TestEquipmentClassName",
    "AttachmentName", "InstanceName",  "InstructionNo",     "QuendleSession",
};

template <class R, class I> std::string Text(R* record, HResult (I::*get)(WideString*)) {
    WideString value;
    CheckStatus((record->*get)(&value));
    return value.ToUtf8();
}

// "EPM_AssemblyBatch" as "Assembly batch".
std::string ClassTitle(std::string_view tableName) {
    size_t underscore = tableName.find('_');
    std::string_view name =
        underscore == std::string_view::npos ? tableName : tableName.substr(underscore + 1);
    std::string title;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) {
            title += ' ';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        title += c;
    }
    return title;
}

// The GUID linked to its record's page with the record's name, the GUID in
// small print after it; the GUID alone when no stored record has it.
std::string GuidCell(const std::map<std::string, std::string>& names, const std::string& guid) {
    auto found = names.find(guid);
    if (found == names.end()) {
        return EscapeHtml(guid);
    }
    return RecordLink(guid, found->second.empty() ? guid : found->second) + " <small>" +
           EscapeHtml(guid) + "</small>";
}

// The name of the record with guid when stored, else the fallback text.
std::string NameOr(const std::map<std::string, std::string>& names, const std::string& guid,
                   const std::string& fallback) {
    auto found = names.find(guid);
    return found == names.end() || found->second.empty() ? fallback : found->second;
}

void AddRow(std::string& rows, std::string_view name, const std::string& cellHtml) {
    rows += "<tr><th>" + EscapeHtml(name) + "</th><td>" + cellHtml + "</td></tr>\n";
}

std::string FieldsTable(const TRecordPageData& data) {
    IPRT_Object* record = data.Record.Get();
    const TRecordTable* table = RecordTableOf(record);
    WideString owner;
    TDateTime modified = 0;
    CheckStatus(record->GetOwnerGUID(&owner));
    CheckStatus(record->GetLastModifiedDate(&modified));
    std::string rows;
    AddRow(rows, "GUID", EscapeHtml(Text(record, &IPRT_Object::GetGUID)));
    AddRow(rows, "OwnerGUID", GuidCell(data.Names, owner.ToUtf8()));
    AddRow(rows, "LastModifiedDate", modified == 0 ? "" : DateTimeText(modified));
    std::vector<TColumnValue> values = table->Get(record);
    for (size_t i = 0; i < table->Columns.size(); ++i) {
        const TColumnInfo& column = table->Columns[i];
        std::string text = ColumnText(column, values[i]);
        AddRow(rows, column.Name,
               column.Name.ends_with("GUID") ? GuidCell(data.Names, text) : EscapeHtml(text));
    }
    return "<div class=\"scroll\"><table>\n" + rows + "</table></div>\n";
}

std::string ResultCell(const std::string& result) {
    bool pass = SameAsciiText(result, "Pass");
    return std::string("<td class=\"") + (pass ? "pass" : "fail") + "\">" + EscapeHtml(result) +
           "</td>";
}

std::string ResultsTable(const TRecordPageData& data) {
    std::string html = "<h2>Test results, newest first</h2>\n";
    if (data.Results.empty()) {
        return html + "<p>No test result yet.</p>\n";
    }
    html += "<div class=\"scroll\"><table class=\"results\"><tr><th>Date</th><th>Test</th>"
            "<th>Result</th><th>Operator</th><th>Station</th><th>Record</th></tr>\n";
    for (const auto& result : data.Results) {
        IEPM_TestResult* r = result.Get();
        TDateTime date = 0;
        CheckStatus(r->GetLastModifiedDate(&date));
        std::string test = Text(r, &IEPM_TestResult::GetTestGUID);
        std::string station = Text(r, &IEPM_TestResult::GetStationGUID);
        std::string stationName = Text(r, &IEPM_TestResult::GetStationName);
        std::string stationCell =
            data.Names.contains(station)
                ? RecordLink(station, NameOr(data.Names, station, stationName))
                : EscapeHtml(stationName.empty() ? Text(r, &IEPM_TestResult::GetComputerName)
                                                 : stationName);
        std::string guid = Text(r, &IPRT_Object::GetGUID);
        std::string name = Text(r, &IEPM_TestResult::GetInstanceName);
        html += "<tr><td>" + DateTimeText(date) + "</td><td>" +
                (data.Names.contains(test) ? RecordLink(test, NameOr(data.Names, test, test))
                                           : EscapeHtml(test)) +
                "</td>" + ResultCell(Text(r, &IEPM_TestResult::GetTestResult)) + "<td>" +
                EscapeHtml(Text(r, &IEPM_TestResult::GetOperatorName)) + "</td><td>" + stationCell +
                "</td><td>" + RecordLink(guid, name.empty() ? guid : name) + "</td></tr>\n";
    }
    return html + "</table></div>\n";
}

// The board's kind and batch, linked, above its results.
std::string BoardSummary(const TRecordPageData& data) {
    auto board = data.Record.As<IEPM_Board>();
    std::string kind = Text(board.Get(), &IEPM_Board::GetBoardKindGUID);
    std::string batch = Text(board.Get(), &IEPM_Board::GetBoardBatchGUID);
    auto linked = [&](const std::string& guid, const std::string& name) {
        return data.Names.contains(guid) ? RecordLink(guid, NameOr(data.Names, guid, name))
                                         : EscapeHtml(name);
    };
    return "<p>Board kind " + linked(kind, Text(board.Get(), &IEPM_Board::GetBoardKindName)) +
           ", assembly batch " + linked(batch, Text(board.Get(), &IEPM_Board::GetBoardBatchName)) +
           ".</p>\n";
}

std::string ProgrammeList(const TRecordPageData& data) {
    std::string html = "<h2>Programme</h2>\n";
    if (data.Programme.empty()) {
        return html + "<p>No test stage yet.</p>\n";
    }
    for (const TProgrammeStage& stage : data.Programme) {
        html += "<h3>" + RecordLink(stage.Guid, stage.Name.empty() ? stage.Guid : stage.Name) +
                "</h3>\n<ol>\n";
        for (const TProgrammeElement& element : stage.Elements) {
            html += "<li>" +
                    RecordLink(element.Guid, element.Name.empty() ? element.Guid : element.Name);
            if (data.Names.contains(element.TestGuid)) {
                html += " &ndash; test " +
                        RecordLink(element.TestGuid,
                                   NameOr(data.Names, element.TestGuid, element.TestGuid));
            }
            html += "</li>\n";
        }
        html += "</ol>\n";
    }
    return html;
}

std::string StatusCell(TFirstPassStatus status) {
    switch (status) {
    case TFirstPassStatus::PassedFirst:
        return "<td class=\"pass\">passed first time</td>";
    case TFirstPassStatus::FailedFirst:
        return "<td class=\"fail\">failed first time</td>";
    case TFirstPassStatus::Incomplete:
        return "<td>incomplete</td>";
    case TFirstPassStatus::NotTested:
        break;
    }
    return "<td>not tested</td>";
}

std::string BoardsTable(const TRecordPageData& data) {
    std::string html = "<h2>Boards</h2>\n";
    if (data.Boards.empty()) {
        return html + "<p>No board registered yet.</p>\n";
    }
    html += "<div class=\"scroll\"><table><tr><th>Board</th><th>First pass</th></tr>\n";
    for (const TBatchBoard& board : data.Boards) {
        html += "<tr><td>" + RecordLink(board.Guid, board.UniqueId) + "</td>" +
                StatusCell(board.Status) + "</tr>\n";
    }
    return html + "</table></div>\n";
}

} // namespace

std::string RecordName(IPRT_Object* record) {
    const TRecordTable* table = RecordTableOf(record);
    if (table == nullptr) {
        return {};
    }
    std::vector<TColumnValue> values = table->Get(record);
    for (std::string_view name : kNameColumns) {
        for (size_t i = 0; i < table->Columns.size(); ++i) {
            if (table->Columns[i].Name == name) {
                return ColumnText(table->Columns[i], values[i]);
            }
        }
    }
    return {};
}

std::string RecordPage(const TRecordPageData& data) {
    const TRecordTable* table = RecordTableOf(data.Record.Get());
    std::string name = RecordName(data.Record.Get());
    std::string title = ClassTitle(table->Name) + " " +
                        (name.empty() ? Text(data.Record.Get(), &IPRT_Object::GetGUID) : name);
    std::string body = FieldsTable(data);
    if (table->Name == "EPM_Board") {
        body = BoardSummary(data) + ResultsTable(data) + "<h2>Fields</h2>\n" + body;
    } else if (table->Name == "EPM_BoardKind") {
        body += ProgrammeList(data);
    } else if (table->Name == "EPM_AssemblyBatch") {
        body += BoardsTable(data);
    }
    return HtmlPage(title, body);
}

std::string BoardSearchPage(std::string_view uniqueId,
                            const std::vector<ComPtr<IEPM_Board>>& boards) {
    std::string body;
    if (boards.empty()) {
        body = "<p>No board has the unique identifier &ldquo;" + EscapeHtml(uniqueId) +
               "&rdquo;.</p>\n";
    } else {
        body = "<ul>\n";
        for (const auto& board : boards) {
            body += "<li>" +
                    RecordLink(Text(board.Get(), &IPRT_Object::GetGUID),
                               Text(board.Get(), &IEPM_Board::GetUniqueID)) +
                    " &ndash; " + EscapeHtml(Text(board.Get(), &IEPM_Board::GetBoardKindName)) +
                    ", " + EscapeHtml(Text(board.Get(), &IEPM_Board::GetBoardBatchName)) +
                    "</li>\n";
        }
        body += "</ul>\n";
    }
    return HtmlPage("Boards with unique ID " + std::string(uniqueId), body);
}

} // namespace ostrel
