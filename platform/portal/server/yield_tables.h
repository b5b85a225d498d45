// The tables of the yield counters, the same on both stores: the state of
// each board and of each board and test, the counters by day or hour
// (yield_counting.h), and the names of the stations and operators as their
// results gave them. Every counter table has its day (hour) as the first
// column of its key, so that a report reads the rows of its range only.
#pragma once

#include "platform/portal/server/yield_counting.h"

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TYieldTable {
    std::string_view Name;
    // The key's columns (of a counter table: in the order of its counter key).
    std::vector<std::string_view> Keys;
    // The other columns (of a counter table: its one to three amounts, in the
    // order of the counter changes).
    std::vector<std::string_view> Values;
};

struct TYieldCounterTable : TYieldTable {
    TYieldCounter Counter;
};

const std::vector<TYieldCounterTable>& YieldCounterTables();
const TYieldCounterTable& YieldCounterTableOf(TYieldCounter counter);

// Creates the tables, the index of the test elements by test that the
// counting of each result uses, and the index of the boards by batch that
// comes in the same schema step; tableSuffix follows each table's definition
// (for example " WITHOUT ROWID").
std::string YieldSchemaSql(std::string_view tableSuffix);
// Every table of the yield counters, the states first.
std::vector<TYieldTable> YieldTables();

// Adds the changes (those of zero left out) to the counter rows.
void ApplyYieldChanges(IYieldSql& sql, const TYieldCounterChanges& changes);
// Stores a board and test's state, or a board's.
void StoreBoardTestState(IYieldSql& sql, const std::string& board, const std::string& test,
                         const TBoardTestState& state);
void StoreBoardState(IYieldSql& sql, const std::string& board, const TBoardState& state);
// Keeps the name a station or operator GUID has in its latest result.
void StoreYieldName(IYieldSql& sql, const std::string& guid, const std::string& name);

} // namespace ostrel
