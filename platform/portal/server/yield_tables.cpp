/*
 * Builds the SQL of the yield tables from their column lists, and writes counter changes, board
 * states and names through IYieldSql. Column types follow from column names alone, so a new
 * column's name decides its type. Counter rows are upserted by adding to the stored amounts, state
 * rows by replacing them, and name rows only when the name differs. ApplyYieldChanges looks up a
 * counter's table and pairs the key and amounts with its columns by position.
 */
#include "platform/portal/server/yield_tables.h"

#include <algorithm>
#include <stdexcept>

namespace ostrel {

namespace {

// "BoardGUID", "FirstStation" and "Name" become text and "FirstDate" a double; everything else,
// including "Day", "Hour", "Shard" and the pass flags, becomes BIGINT. Every column is NOT NULL.
std::string_view ColumnType(std::string_view column) {
    if (column.ends_with("GUID") || column.ends_with("Station") || column.ends_with("Operator") ||
        column == "Name") {
        return "TEXT NOT NULL";
    }
    if (column.ends_with("Date")) {
        return "DOUBLE PRECISION NOT NULL";
    }
    return "BIGINT NOT NULL";
}

std::string Joined(const std::vector<std::string_view>& names, std::string_view separator = ", ") {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) {
            text += separator;
        }
        text += name;
    }
    return text;
}

// Keys come first, then values, and the keys form the primary key. For example, YieldNames gives
// "CREATE TABLE YieldNames (GUID TEXT NOT NULL, Name TEXT NOT NULL, PRIMARY KEY (GUID))", then the
// suffix and ";\n".
std::string CreateTableSql(std::string_view name, const std::vector<std::string_view>& keys,
                           const std::vector<std::string_view>& values,
                           std::string_view tableSuffix) {
    std::string sql = "CREATE TABLE " + std::string(name) + " (";
    for (const auto& column : keys) {
        sql += std::string(column) + " " + std::string(ColumnType(column)) + ", ";
    }
    for (const auto& column : values) {
        sql += std::string(column) + " " + std::string(ColumnType(column)) + ", ";
    }
    return sql + "PRIMARY KEY (" + Joined(keys) + "))" + std::string(tableSuffix) + ";\n";
}

// An insert of keys and values that, for a row with the same key, sets the
// values instead (or, when adding, adds them to the stored ones).
std::string UpsertSql(const IYieldSql& sql, std::string_view table,
                      const std::vector<std::string_view>& keys,
                      const std::vector<std::string_view>& values, bool adding) {
    std::vector<std::string_view> columns = keys;
    columns.insert(columns.end(), values.begin(), values.end());
    // Parameters are numbered from 1 over keys then values, so callers pass their values in
    // exactly that order.
    std::string text = "INSERT INTO " + std::string(table) + " (" + Joined(columns) + ") VALUES (" +
                       ParameterList(sql, static_cast<int>(columns.size())) + ") ON CONFLICT (" +
                       Joined(keys) + ") DO UPDATE SET ";
    // For YieldStationHours with adding, this writes "Results = YieldStationHours.Results +
    // excluded.Results". The table name denotes the stored row, and excluded denotes the row whose
    // insert conflicted.
    for (size_t i = 0; i < values.size(); ++i) {
        std::string value(values[i]);
        text += (i > 0 ? ", " : "") + value + " = " +
                (adding ? std::string(table) + "." + value + " + " : std::string()) + "excluded." +
                value;
    }
    return text;
}

const std::vector<std::string_view> kBoardTestKeys = {"BoardGUID", "TestGUID"};
const std::vector<std::string_view> kBoardTestValues = {
    "InProgramme",   "FirstDate",  "FirstPass", "FirstStation",
    "FirstOperator", "LatestDate", "LatestPass"};
const std::vector<std::string_view> kBoardKeys = {"BoardGUID"};
const std::vector<std::string_view> kBoardValues = {"FirstDate", "Tested", "FirstFailures",
                                                    "LatestFailures"};
const std::vector<std::string_view> kNameKeys = {"GUID"};
const std::vector<std::string_view> kNameValues = {"Name"};

} // namespace

const std::vector<TYieldCounterTable>& YieldCounterTables() {
    // Each table's key columns must follow the order of its counter key's values, and its Values
    // the order of the change amounts, because ApplyYieldChanges pairs them by position.
    static const std::vector<TYieldCounterTable> kTables = {
        {{"YieldBoardDays",
          {"Day", "KindGUID", "BatchGUID", "Shard", "Tested", "FirstFail", "LatestFail"},
          {"Boards"}},
         TYieldCounter::BoardDays},
        {{"YieldTestDays",
          {"Day", "KindGUID", "BatchGUID", "TestGUID", "Shard"},
          {"FirstAttempts", "FirstFailures"}},
         TYieldCounter::TestDays},
        {{"YieldStationDays",
          {"Day", "StationGUID", "KindGUID", "BatchGUID"},
          {"FirstAttempts", "FirstPasses", "Results"}},
         TYieldCounter::StationDays},
        {{"YieldOperatorDays",
          {"Day", "OperatorGUID", "KindGUID", "BatchGUID"},
          {"FirstAttempts", "FirstPasses"}},
         TYieldCounter::OperatorDays},
        {{"YieldStationHours", {"Hour", "StationGUID", "KindGUID", "BatchGUID"}, {"Results"}},
         TYieldCounter::StationHours},
    };
    return kTables;
}

// Each call scans the five tables in turn. A counter with no entry here throws std::logic_error.
const TYieldCounterTable& YieldCounterTableOf(TYieldCounter counter) {
    for (const auto& table : YieldCounterTables()) {
        if (table.Counter == counter) {
            return table;
        }
    }
    throw std::logic_error("a yield counter without a table");
}

// The indexes carry IF NOT EXISTS but the CREATE TABLE statements do not, so the script suits a
// database that does not yet have the yield tables.
std::string YieldSchemaSql(std::string_view tableSuffix) {
    // Whether a result's test is in its board kind's programme is looked up
    // by the test, for every result stored.
    // A batch's boards are listed by the batch, on its record page.
    std::string sql =
        "CREATE INDEX IF NOT EXISTS EPM_TestElement_Test ON EPM_TestElement (TestGUID);\n"
        "CREATE INDEX IF NOT EXISTS EPM_Board_Batch ON EPM_Board (BoardBatchGUID);\n";
    for (const auto& table : YieldTables()) {
        sql += CreateTableSql(table.Name, table.Keys, table.Values, tableSuffix);
    }
    return sql;
}

// The three state tables come first, then the counter tables in YieldCounterTables order, each
// copied as its TYieldTable part.
std::vector<TYieldTable> YieldTables() {
    std::vector<TYieldTable> tables = {{"YieldBoardTests", kBoardTestKeys, kBoardTestValues},
                                       {"YieldBoards", kBoardKeys, kBoardValues},
                                       {"YieldNames", kNameKeys, kNameValues}};
    for (const auto& table : YieldCounterTables()) {
        tables.push_back(table);
    }
    return tables;
}

void ApplyYieldChanges(IYieldSql& sql, const TYieldCounterChanges& changes) {
    for (const auto& [key, amounts] : changes) {
        const TYieldCounterTable& table = YieldCounterTableOf(key.Counter);
        // A change whose amounts are all zero would add nothing, so no statement is sent for it.
        if (std::all_of(amounts.begin(), amounts.end(), [](int64_t a) { return a == 0; })) {
            continue;
        }
        // The parameters are the key values followed by one integer per value column, so amounts
        // needs at least as many entries as the table has values.
        TSqlRow params = key.Key;
        for (size_t i = 0; i < table.Values.size(); ++i) {
            params.emplace_back(std::in_place_type<int64_t>, amounts[i]);
        }
        sql.Run(UpsertSql(sql, table.Name, table.Keys, table.Values, /*adding=*/true), params);
    }
}

void StoreBoardTestState(IYieldSql& sql, const std::string& board, const std::string& test,
                         const TBoardTestState& state) {
    // The whole row is replaced, with the flags passed as integers in the order of
    // kBoardTestValues.
    sql.Run(UpsertSql(sql, "YieldBoardTests", kBoardTestKeys, kBoardTestValues, /*adding=*/false),
            {board, test, int64_t{state.InProgramme}, state.FirstDate, int64_t{state.FirstPass},
             state.FirstStation, state.FirstOperator, state.LatestDate, int64_t{state.LatestPass}});
}

void StoreBoardState(IYieldSql& sql, const std::string& board, const TBoardState& state) {
    sql.Run(UpsertSql(sql, "YieldBoards", kBoardKeys, kBoardValues, /*adding=*/false),
            {board, state.FirstDate, state.Tested, state.FirstFailures, state.LatestFailures});
}

void StoreYieldName(IYieldSql& sql, const std::string& guid, const std::string& name) {
    // A result without a station or operator GUID stores no name.
    if (guid.empty()) {
        return;
    }
    // The WHERE on DO UPDATE skips the update when the stored name equals the new one, so an
    // unchanged name rewrites no row.
    sql.Run(UpsertSql(sql, "YieldNames", kNameKeys, kNameValues, /*adding=*/false) +
                " WHERE YieldNames.Name <> excluded.Name",
            {guid, name});
}

} // namespace ostrel
