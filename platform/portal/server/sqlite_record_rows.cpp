#include "platform/portal/server/sqlite_record_rows.h"

#include "common/com/guard.h"
#include "platform/portal/server/sqlite_schema.h"

namespace ostrel {

namespace {

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

} // namespace

std::string SelectRecordSql(const TRecordTable& table, const std::string& where) {
    std::string sql = "SELECT GUID, OwnerGUID, LastModifiedDate";
    for (const auto& column : table.Columns) {
        sql += ", " + Quoted(column.Name);
    }
    return sql + " FROM " + Quoted(table.Name) + " " + where;
}

std::string InsertRecordSql(const TRecordTable& table) {
    std::string names = "GUID, OwnerGUID, LastModifiedDate";
    std::string values = "?, ?, ?";
    if (IsStoredByBoard(table)) {
        names = "Id, " + names;
        values = "(SELECT LastId + 1 FROM TestResultIds), " + values;
    }
    for (const auto& column : table.Columns) {
        names += ", " + Quoted(column.Name);
        values += ", ?";
    }
    return "INSERT INTO " + Quoted(table.Name) + " (" + names + ") VALUES (" + values + ")";
}

std::string UpdateRecordSql(const TRecordTable& table) {
    std::string sql = "UPDATE " + Quoted(table.Name) + " SET OwnerGUID = ?, LastModifiedDate = ?";
    for (const auto& column : table.Columns) {
        sql += ", " + Quoted(column.Name) + " = ?";
    }
    return sql + " WHERE GUID = ?";
}

ComPtr<IPRT_Object> ReadRecordRow(const TRecordTable& table, const TSqliteStatement& row) {
    ComPtr<IPRT_Object> record = table.NewRecord();
    CheckStatus(record->SetGUID(WideString::FromUtf8(row.Text(0))));
    CheckStatus(record->SetOwnerGUID(WideString::FromUtf8(row.Text(1))));
    CheckStatus(record->SetLastModifiedDate(row.IsNull(2) ? 0 : row.Real(2)));
    std::vector<TColumnValue> values;
    values.reserve(table.Columns.size());
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        values.push_back(row.Value(static_cast<int>(i) + 3));
    }
    table.Set(record.Get(), values);
    return record;
}

int BindRecordFields(const TRecordTable& table, TSqliteStatement& statement, IPRT_Object* record,
                     bool withGuid, int first) {
    int index = first;
    WideString text;
    if (withGuid) {
        CheckStatus(record->GetGUID(&text));
        statement.Bind(index++, std::string_view(text.ToUtf8()));
    }
    CheckStatus(record->GetOwnerGUID(&text));
    statement.Bind(index++, std::string_view(text.ToUtf8()));
    TDateTime modified = 0;
    CheckStatus(record->GetLastModifiedDate(&modified));
    statement.BindValue(index++, modified == 0 ? TColumnValue() : TColumnValue(modified));
    for (const auto& value : table.Get(record)) {
        statement.BindValue(index++, value);
    }
    return index;
}

} // namespace ostrel
