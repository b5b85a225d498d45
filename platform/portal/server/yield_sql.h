// IYieldSql: the few database operations the yield counters need, written
// once for both stores. The counters' SQL is the same on SQLite and on
// PostgreSQL (unquoted names, standard upserts); what differs, the way
// parameters are written, the reading of columns and the locking of a board
// against a concurrent writer, lives behind this interface.
#pragma once

#include "platform/portal/server/record_tables.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

using TSqlRow = std::vector<TColumnValue>;

class IYieldSql {
public:
    // The text of parameter `number` (counted from 1) in SQL text.
    virtual std::string Parameter(int number) const = 0;
    // The rows of a query; each column read as `kinds` says, one letter per
    // column: 't' text, 'i' integer, 'r' real. Null stays null.
    virtual std::vector<TSqlRow> Query(const std::string& sql, const TSqlRow& params,
                                       std::string_view kinds) = 0;
    // The rows of a query that are read later, by calling what this returns
    // (once): a store whose every answer costs a round trip sends the query
    // with the next statements it sends. Here it is answered at once.
    using TRowsLater = std::function<std::vector<TSqlRow>()>;
    virtual TRowsLater QueryLater(const std::string& sql, const TSqlRow& params,
                                  std::string_view kinds);
    // Runs a statement that returns no rows.
    virtual void Run(const std::string& sql, const TSqlRow& params) = 0;
    // Holds, until the transaction ends, a lock that other writers of the
    // same board's counters wait for (nothing where one writer writes at a
    // time).
    virtual void LockBoard(std::string_view boardGuid) = 0;

protected:
    ~IYieldSql() = default;
};

// Parameters 1..count, comma-separated.
std::string ParameterList(const IYieldSql& sql, int count, int first = 1);

// Column values as the counters use them; a null or missing value reads as
// empty text, zero or false.
std::string TextOf(const TColumnValue& value);
int64_t IntegerOf(const TColumnValue& value);
double RealOf(const TColumnValue& value);

} // namespace ostrel
