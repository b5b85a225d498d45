/*
 * Runs the yield counters' SQL on one SQLite connection: Query binds parameters by position, steps
 * through the result rows and converts each column by a kind letter, while Run executes a
 * statement without reading any rows.
 */
#include "platform/portal/server/sqlite_yield_sql.h"

namespace ostrel {

namespace {

// SQLite numbers parameters from 1, so params[0] goes to ?1, which matches the numbered names
// Parameter hands out.
void BindAll(TSqliteStatement& statement, const TSqlRow& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        statement.BindValue(static_cast<int>(i) + 1, params[i]);
    }
}

} // namespace

std::string TSqliteYieldSql::Parameter(int number) const {
    return "?" + std::to_string(number);
}

std::vector<TSqlRow> TSqliteYieldSql::Query(const std::string& sql, const TSqlRow& params,
                                            std::string_view kinds) {
    TStatementUse select(connection_, sql);
    BindAll(*select, params);
    std::vector<TSqlRow> rows;
    while (select->Step()) {
        TSqlRow row;
        row.reserve(kinds.size());
        // Only as many columns as kinds has letters are read; 't' reads text, 'r' a real and any
        // other letter an integer.
        for (size_t i = 0; i < kinds.size(); ++i) {
            const int column = static_cast<int>(i);
            // A NULL column becomes a default-constructed value, whatever its kind letter.
            if (select->IsNull(column)) {
                row.emplace_back();
            } else if (kinds[i] == 't') {
                row.emplace_back(select->Text(column));
            } else if (kinds[i] == 'r') {
                row.emplace_back(select->Real(column));
            } else {
                row.emplace_back(select->Integer(column));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void TSqliteYieldSql::Run(const std::string& sql, const TSqlRow& params) {
    TStatementUse statement(connection_, sql);
    BindAll(*statement, params);
    statement->Run();
}

} // namespace ostrel
