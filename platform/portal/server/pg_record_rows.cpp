/*
 * Maps between records and rows of a record table. The SQL builders fix a column order: guid,
 * ownerguid and lastmodifieddate, then each of table.Columns in order. PgReadRecordRow reads a row
 * back by these positions, with own fields from column 3, and PgBindRecordFields binds values in
 * the order the INSERT and UPDATE placeholders expect. The statement and its binding must use the
 * same TRecordTable, or the positions shift.
 */
#include "platform/portal/server/pg_record_rows.h"

#include "common/com/guard.h"
#include "platform/portal/server/pg_schema.h"

#include <stdexcept>

namespace ostrel {

namespace {

TColumnValue ReadValue(TColumnKind kind, const TPgResult& result, int row, int column) {
    // A null column gives the empty TColumnValue, whatever the kind.
    if (result.IsNull(row, column)) {
        return {};
    }
    switch (kind) {
    case TColumnKind::Text:
        return result.Text(row, column);
    case TColumnKind::DateTime:
        return result.Real(row, column);
    // Every kind other than Text and DateTime is read as an integer.
    default:
        return result.Integer(row, column);
    }
}

std::string Placeholder(int number) {
    return "$" + std::to_string(number);
}

} // namespace

void PgBindValue(TPgParams& params, const TColumnValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        params.Text(*text);
    } else if (const auto* number = std::get_if<int64_t>(&value)) {
        params.Integer(*number);
    } else if (const auto* real = std::get_if<double>(&value)) {
        params.Real(*real);
    } else {
        params.Null();
    }
}

std::string PgSelectRecordSql(const TRecordTable& table, const std::string& rest) {
    std::string sql = "SELECT guid, ownerguid, lastmodifieddate";
    for (const auto& column : table.Columns) {
        sql += ", " + PgName(column.Name);
    }
    return sql + " FROM " + PgName(table.Name) + " " + rest;
}

std::string PgInsertRecordSql(const TRecordTable& table) {
    std::string names = "id, guid, ownerguid, lastmodifieddate";
    // id, guid, ownerguid and lastmodifieddate take $1 to $4, and own fields follow from $5. With
    // two own fields the text ends VALUES ($1, $2, $3, $4, $5, $6), so id is bound before
    // PgBindRecordFields with withGuid true.
    std::string values = "$1, $2, $3, $4";
    int next = 5;
    for (const auto& column : table.Columns) {
        names += ", " + PgName(column.Name);
        values += ", " + Placeholder(next++);
    }
    return "INSERT INTO " + PgName(table.Name) + " (" + names + ") VALUES (" + values + ")";
}

std::string PgUpdateRecordSql(const TRecordTable& table) {
    // With own fields a and b this builds SET ownerguid = $1, lastmodifieddate = $2, a = $3, b =
    // $4 WHERE guid = $5. The guid is bound last, after PgBindRecordFields with withGuid false.
    std::string sql = "UPDATE " + PgName(table.Name) + " SET ownerguid = $1, lastmodifieddate = $2";
    int next = 3;
    for (const auto& column : table.Columns) {
        sql += ", " + PgName(column.Name) + " = " + Placeholder(next++);
    }
    return sql + " WHERE guid = " + Placeholder(next);
}

int PgColumnOf(const TRecordTable& table, std::string_view field) {
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        if (table.Columns[i].Name == field) {
            // The +3 skips the three fixed columns, so the first own field is column 3.
            return static_cast<int>(i) + 3;
        }
    }
    throw std::logic_error(std::string(table.Name) + " has no field " + std::string(field));
}

ComPtr<IPRT_Object> PgReadRecordRow(const TRecordTable& table, const TPgResult& result, int row) {
    ComPtr<IPRT_Object> record = table.NewRecord();
    CheckStatus(record->SetGUID(WideString::FromUtf8(result.Text(row, 0))));
    CheckStatus(record->SetOwnerGUID(WideString::FromUtf8(result.Text(row, 1))));
    // A null date reads as 0, the value PgBindRecordFields stores as NULL, so 0 round-trips.
    CheckStatus(record->SetLastModifiedDate(result.IsNull(row, 2) ? 0 : result.Real(row, 2)));
    std::vector<TColumnValue> values;
    values.reserve(table.Columns.size());
    for (size_t i = 0; i < table.Columns.size(); ++i) {
        values.push_back(ReadValue(table.Columns[i].Kind, result, row, static_cast<int>(i) + 3));
    }
    table.Set(record.Get(), values);
    return record;
}

void PgBindRecordFields(const TRecordTable& table, TPgParams& params, IPRT_Object* record,
                        bool withGuid) {
    WideString text;
    if (withGuid) {
        CheckStatus(record->GetGUID(&text));
        params.Text(text.ToUtf8());
    }
    CheckStatus(record->GetOwnerGUID(&text));
    params.Text(text.ToUtf8());
    TDateTime modified = 0;
    CheckStatus(record->GetLastModifiedDate(&modified));
    // A date of 0 is stored as NULL rather than as the number.
    if (modified == 0) {
        params.Null();
    } else {
        params.Real(modified);
    }
    // Bound after the fixed fields, so the values fill the own-field placeholders in the order
    // table.Get returns them.
    for (const auto& value : table.Get(record)) {
        PgBindValue(params, value);
    }
}

} // namespace ostrel
