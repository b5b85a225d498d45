// The yield counters' database operations on a PostgreSQL connection.
#pragma once

#include "platform/portal/server/pg_connection.h"
#include "platform/portal/server/yield_sql.h"

#include <functional>

namespace ostrel {

class TPgYieldSql final : public IYieldSql {
public:
    // Sends a statement and gives its result.
    using TQuery = std::function<TPgResult(std::string, TPgParams)>;
    // Sends a statement whose result nothing reads, now or later.
    using TStatement = std::function<void(std::string, TPgParams)>;
    // Holds a statement; what it gives reads the result (once), sending the
    // statements held first if they still are.
    using TQueryLater = std::function<std::function<TPgResult()>(std::string, TPgParams)>;

    // Every statement sent on the connection as it comes.
    explicit TPgYieldSql(TPgConnection& connection);
    TPgYieldSql(TQuery query, TStatement statement, TQueryLater queryLater)
        : query_(std::move(query)), statement_(std::move(statement)),
          queryLater_(std::move(queryLater)) {}

    std::string Parameter(int number) const override;
    std::vector<TSqlRow> Query(const std::string& sql, const TSqlRow& params,
                               std::string_view kinds) override;
    TRowsLater QueryLater(const std::string& sql, const TSqlRow& params,
                          std::string_view kinds) override;
    void Run(const std::string& sql, const TSqlRow& params) override;
    // A transaction-scoped advisory lock on the board's GUID: servers
    // counting results of one board at once take turns, so that neither
    // overwrites the other's board state. Nothing waits for it: it is taken
    // before whatever is sent after it runs.
    void LockBoard(std::string_view boardGuid) override;

private:
    TQuery query_;
    TStatement statement_;
    TQueryLater queryLater_;
};

} // namespace ostrel
