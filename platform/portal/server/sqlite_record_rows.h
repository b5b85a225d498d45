// Records as rows of their table: the SQL text of the statements on one table
// and the moves between a statement's columns and a record's fields.
#pragma once

#include "platform/portal/server/sqlite_database.h"

#include <string>

namespace ostrel {

// SELECT of GUID, OwnerGUID, LastModifiedDate and the record's own fields,
// followed by `where` (for example "WHERE GUID = ?").
std::string SelectRecordSql(const TRecordTable& table, const std::string& where);
// INSERT of the same columns, all as parameters in that order (and, in a
// table stored by board, the next Id).
std::string InsertRecordSql(const TRecordTable& table);
// UPDATE of OwnerGUID, LastModifiedDate and the own fields, in that order,
// of the row whose GUID is the last parameter.
std::string UpdateRecordSql(const TRecordTable& table);

// A new record filled from the current row of a SelectRecordSql statement.
ComPtr<IPRT_Object> ReadRecordRow(const TRecordTable& table, const TSqliteStatement& row);
// Binds GUID (when withGuid), OwnerGUID, LastModifiedDate and the own fields
// from parameter `first` on; returns the next free parameter.
int BindRecordFields(const TRecordTable& table, TSqliteStatement& statement, IPRT_Object* record,
                     bool withGuid, int first);

} // namespace ostrel
