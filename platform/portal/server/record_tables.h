// The stored record classes as tables: one per EPM data record class and one
// for attachments, each with the record's own fields as columns. Produced from
// the records' field tables, so a new field is a new column with no further
// code. The SQLite store builds its schema and statements from them, and the
// record pages list fields through them.
#pragma once

#include "common/com/com_ptr.h"
#include "records/epm_records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

enum class TColumnKind { Text, Integer, Boolean, DateTime, Enumeration };

// A column value: null (an absent value), an integer, a real or a text.
using TColumnValue = std::variant<std::monostate, int64_t, double, std::string>;

struct TColumnInfo {
    std::string_view Name;
    TColumnKind Kind;
    // The value names of an enumeration, "|"-separated; empty otherwise.
    std::string_view EnumNames;
};

struct TRecordTable {
    // The registered name of the record class; also the table's name.
    std::string_view Name;
    const TSerializableClass* Class;
    // The record's own fields, after the four base fields.
    std::vector<TColumnInfo> Columns;
    // The record's own field values in column order.
    std::vector<TColumnValue> (*Get)(IPRT_Object* record);
    // Sets the record's own fields from values in column order.
    void (*Set)(IPRT_Object* record, const std::vector<TColumnValue>& values);

    ComPtr<IPRT_Object> NewRecord() const;
};

// Every stored table, in the order of the class info lists.
const std::vector<TRecordTable>& RecordTables();
// The table of a registered name; null when the class is not stored.
const TRecordTable* FindRecordTable(std::string_view name);
// The table of a record's class; null when the class is not stored.
const TRecordTable* RecordTableOf(IPRT_Object* record);

// "YYYY-MM-DD hh:mm:ss".
std::string DateTimeText(TDateTime value);

// Readable text of a column value: enumerations by name, dates as
// "YYYY-MM-DD hh:mm:ss", null as empty text.
std::string ColumnText(const TColumnInfo& column, const TColumnValue& value);

} // namespace ostrel
