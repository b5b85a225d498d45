#include "platform/portal/server/record_page.h"

#include "common/com/guard.h"
#include "platform/portal/server/record_tables.h"

namespace ostrel {

namespace {

std::string Page(std::string_view title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + EscapeHtml(title) +
           "</title>\n<style>body{font-family:sans-serif}th{text-align:left;padding-right:1em}"
           "</style></head>\n<body><h1>" +
           EscapeHtml(title) + "</h1>\n" + body + "</body></html>\n";
}

void AddRow(std::string& rows, std::string_view name, std::string_view value) {
    rows += "<tr><th>" + EscapeHtml(name) + "</th><td>" + EscapeHtml(value) + "</td></tr>\n";
}

} // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string RecordPage(IPRT_Object* record) {
    const TRecordTable* table = RecordTableOf(record);
    WideString guid;
    WideString owner;
    TDateTime modified = 0;
    CheckStatus(record->GetGUID(&guid));
    CheckStatus(record->GetOwnerGUID(&owner));
    CheckStatus(record->GetLastModifiedDate(&modified));
    std::string rows;
    AddRow(rows, "GUID", guid.ToUtf8());
    AddRow(rows, "OwnerGUID", owner.ToUtf8());
    AddRow(rows, "LastModifiedDate", modified == 0 ? "" : DateTimeText(modified));
    std::vector<TColumnValue> values = table->Get(record);
    for (size_t i = 0; i < table->Columns.size(); ++i) {
        AddRow(rows, table->Columns[i].Name, ColumnText(table->Columns[i], values[i]));
    }
    return Page(std::string(table->Name) + " " + guid.ToUtf8(), "<table>\n" + rows + "</table>\n");
}

std::string MessagePage(std::string_view title, std::string_view message) {
    return Page(title, "<p>" + EscapeHtml(message) + "</p>\n");
}

} // namespace ostrel
