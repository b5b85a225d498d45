// Records as rows of their PostgreSQL table: the SQL text of the statements
// on one table and the moves between a result's columns and a record's
// fields.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/record_tables.h"

#include <string>

namespace ostrel {

// SELECT of guid, ownerguid, lastmodifieddate and the record's own fields,
// followed by `rest` (for example "WHERE guid = $1").
std::string PgSelectRecordSql(const TRecordTable& table, const std::string& rest);
// INSERT of id (given) and the same columns, all as parameters in that order.
std::string PgInsertRecordSql(const TRecordTable& table);
// UPDATE of ownerguid, lastmodifieddate and the own fields, in that order,
// of the row whose guid is the last parameter.
std::string PgUpdateRecordSql(const TRecordTable& table);

// The column of a PgSelectRecordSql result holding the named own field.
int PgColumnOf(const TRecordTable& table, std::string_view field);
// A new record filled from a row of a PgSelectRecordSql result.
ComPtr<IPRT_Object> PgReadRecordRow(const TRecordTable& table, const TPgResult& result, int row);
// Adds a column value to params: null, an integer, a real or a text.
void PgBindValue(TPgParams& params, const TColumnValue& value);
// Adds GUID (when withGuid), OwnerGUID, LastModifiedDate and the own fields
// to params.
void PgBindRecordFields(const TRecordTable& table, TPgParams& params, IPRT_Object* record,
                        bool withGuid);

} // namespace ostrel
