// The yield counters' database operations on an SQLite connection.
#pragma once

#include "platform/portal/server/sqlite_database.h"
#include "platform/portal/server/yield_sql.h"

namespace ostrel {

class TSqliteYieldSql final : public IYieldSql {
public:
    explicit TSqliteYieldSql(TSqliteConnection& connection) : connection_(connection) {}

    // Numbered ("?1"), so that SQL text can use a parameter twice.
    std::string Parameter(int number) const override;
    std::vector<TSqlRow> Query(const std::string& sql, const TSqlRow& params,
                               std::string_view kinds) override;
    void Run(const std::string& sql, const TSqlRow& params) override;
    // The store has one writer connection: nothing to wait for.
    void LockBoard(std::string_view) override {}

private:
    TSqliteConnection& connection_;
};

} // namespace ostrel
