/*
 * Supplies the default deferred query, the parameter list used to build SQL text, and the readers
 * that turn a column value into text, an integer or a real.
 */
#include "platform/portal/server/yield_sql.h"

namespace ostrel {

IYieldSql::TRowsLater IYieldSql::QueryLater(const std::string& sql, const TSqlRow& params,
                                            std::string_view kinds) {
    // The query runs at once and the rows are moved out of the returned function when it is
    // called, so it is meant to be called once.
    return [rows = Query(sql, params, kinds)]() mutable { return std::move(rows); };
}

// With count 3 and first 2, on a store whose Parameter(n) gives "$n", this builds "$2, $3, $4"; a
// count of 0 gives empty text.
std::string ParameterList(const IYieldSql& sql, int count, int first) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += (i > 0 ? ", " : "") + sql.Parameter(first + i);
    }
    return list;
}

std::string TextOf(const TColumnValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

// A real is truncated toward zero, so 2.9 reads as 2; text or null reads as 0.
int64_t IntegerOf(const TColumnValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        return *number;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return static_cast<int64_t>(*real);
    }
    return 0;
}

double RealOf(const TColumnValue& value) {
    if (const auto* real = std::get_if<double>(&value)) {
        return *real;
    }
    if (const auto* number = std::get_if<int64_t>(&value)) {
        return static_cast<double>(*number);
    }
    return 0;
}

} // namespace ostrel
