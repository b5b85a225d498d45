/*
 * Adapts the yield counters' generic rows to PostgreSQL: values in a TSqlRow become numbered
 * parameters, and result columns are read back by one kind letter per column. Built on a
 * connection it sends each statement at once; built from callbacks it sends them wherever those
 * route, and only then can QueryLater defer reads.
 */
#include "platform/portal/server/pg_yield_sql.h"

#include "platform/portal/server/pg_record_rows.h"

namespace ostrel {

namespace {

TPgParams ParamsOf(const TSqlRow& values) {
    TPgParams params;
    for (const auto& value : values) {
        // Values bind in order, so the value at index 0 becomes $1.
        PgBindValue(params, value);
    }
    return params;
}

std::vector<TSqlRow> RowsOf(const TPgResult& result, std::string_view kinds) {
    std::vector<TSqlRow> rows;
    rows.reserve(result.Rows());
    for (int r = 0; r < result.Rows(); ++r) {
        TSqlRow row;
        row.reserve(kinds.size());
        for (size_t i = 0; i < kinds.size(); ++i) {
            const int column = static_cast<int>(i);
            if (result.IsNull(r, column)) {
                // A NULL becomes a default-constructed value whatever the column's kind; any
                // letter but 't' or 'r' reads as an integer, so kinds "tri" gives text, real,
                // integer.
                row.emplace_back();
            } else if (kinds[i] == 't') {
                row.emplace_back(result.Text(r, column));
            } else if (kinds[i] == 'r') {
                row.emplace_back(result.Real(r, column));
            } else {
                row.emplace_back(result.Integer(r, column));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

TPgYieldSql::TPgYieldSql(TPgConnection& connection)
    : query_([&connection](std::string sql, TPgParams params) {
          return connection.Query(sql, params);
      }),
      statement_(
          [&connection](std::string sql, TPgParams params) { connection.Query(sql, params); }) {}

std::string TPgYieldSql::Parameter(int number) const {
    return "$" + std::to_string(number);
}

std::vector<TSqlRow> TPgYieldSql::Query(const std::string& sql, const TSqlRow& params,
                                        std::string_view kinds) {
    return RowsOf(query_(sql, ParamsOf(params)), kinds);
}

IYieldSql::TRowsLater TPgYieldSql::QueryLater(const std::string& sql, const TSqlRow& params,
                                              std::string_view kinds) {
    if (!queryLater_) {
        return IYieldSql::QueryLater(sql, params, kinds);
    }
    // kinds is copied into a string because the view may not outlive the callable.
    return [answer = queryLater_(sql, ParamsOf(params)), kinds = std::string(kinds)] {
        return RowsOf(answer(), kinds);
    };
}

void TPgYieldSql::Run(const std::string& sql, const TSqlRow& params) {
    statement_(sql, ParamsOf(params));
}

void TPgYieldSql::LockBoard(std::string_view boardGuid) {
    statement_("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))",
               TPgParams().Text(boardGuid));
}

} // namespace ostrel
