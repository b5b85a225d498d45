// The schema: a database of the previous version is upgraded in place when
// it is opened and then matches a new one; a database this server cannot
// read is refused unchanged; the board details read a board's rows through
// the indexes made for them.
#include "platform/portal/server/sqlite_schema.h"
#include "platform/portal/server/sqlite_store.h"
#include "platform/portal/server/yield_tables.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::QueryDatabase;

// The test results as schema version 1 stored them: keyed by row number, in
// the order they came, with an index on the board.
constexpr const char* kVersion1TestResults =
    "CREATE TABLE \"EPM_TestResult\" (Id INTEGER PRIMARY KEY, GUID TEXT NOT NULL UNIQUE, "
    "OwnerGUID TEXT NOT NULL DEFAULT '', LastModifiedDate REAL, \"InstanceName\" TEXT NOT NULL "
    "DEFAULT '', \"TestGUID\" TEXT NOT NULL DEFAULT '', \"BoardGUID\" TEXT NOT NULL DEFAULT '', "
    "\"TestResult\" TEXT NOT NULL DEFAULT '', \"StationGUID\" TEXT NOT NULL DEFAULT '', "
    "\"StationName\" TEXT NOT NULL DEFAULT '', \"SessionGUID\" TEXT NOT NULL DEFAULT '', "
    "\"SessionName\" TEXT NOT NULL DEFAULT '', \"OperatorGUID\" TEXT NOT NULL DEFAULT '', "
    "\"OperatorName\" TEXT NOT NULL DEFAULT '', \"Address_HDD\" TEXT NOT NULL DEFAULT '', "
    "\"Address_MAC\" TEXT NOT NULL DEFAULT '', \"Address_IP\" TEXT NOT NULL DEFAULT '', "
    "\"ComputerName\" TEXT NOT NULL DEFAULT '', \"ComputerUserName\" TEXT NOT NULL DEFAULT '', "
    "\"ComputerDomainName\" TEXT NOT NULL DEFAULT '');\n"
    "CREATE INDEX EPM_TestResult_Board ON EPM_TestResult(BoardGUID);\n";

struct TStoredResult {
    int64_t Id;
    std::string Guid;
    std::string Board;
    std::string Outcome;
    double Modified;
    std::string Computer;
};

// What a result read back says, for comparing with what was stored.
struct TReadResult {
    std::string Guid;
    std::string Board;
    std::string Outcome;
    double Modified;
    std::string Computer;
    bool operator==(const TReadResult&) const = default;
};

std::string Utf8(IEPM_TestResult* result, HResult (IEPM_TestResult::*get)(WideString*)) {
    WideString text;
    (result->*get)(&text);
    return text.ToUtf8();
}

TReadResult Read(IEPM_TestResult* result) {
    WideString guid;
    result->GetGUID(&guid);
    TDateTime modified = 0;
    result->GetLastModifiedDate(&modified);
    return {guid.ToUtf8(), Utf8(result, &IEPM_TestResult::GetBoardGUID),
            Utf8(result, &IEPM_TestResult::GetTestResult), modified,
            Utf8(result, &IEPM_TestResult::GetComputerName)};
}

// Every table, index and trigger with its SQL, one per line, by name.
std::string SchemaText(const std::filesystem::path& database) {
    return QueryDatabase(database, "SELECT group_concat(type || ' ' || name || ': ' || "
                                   "IFNULL(sql, ''), char(10)) FROM (SELECT * FROM "
                                   "sqlite_master ORDER BY name)");
}

class SchemaTest : public ::testing::Test {
protected:
    SchemaTest() : folder_(testing::MakeTemporaryFolder("ostrel-schema")) {}
    ~SchemaTest() override { std::filesystem::remove_all(folder_); }

    // A new database of the current version, with three boards.
    std::filesystem::path NewDatabase(const std::string& name) {
        std::filesystem::path path = folder_ / name;
        TSqliteStore store(path.string(), TSqliteStore::TOpenMode::CreateNew);
        store.Write([&](IStoreWriter& writer) {
            for (const auto& [guid, uniqueId] : kBoards) {
                auto board = NewRecord<TEPM_Board>();
                board->SetGUID(WideString::FromUtf8(guid));
                board->SetUniqueID(WideString::FromUtf8(uniqueId));
                writer.Insert(*FindRecordTable("EPM_Board"), board.As<IPRT_Object>().Get());
            }
        });
        return path;
    }

    // A database as version 1 left it: the boards of NewDatabase and test
    // results stored in the order they came, a board's scattered among the
    // others', with gaps in their Ids, no yield counters, no wrong passwords
    // and no identity.
    std::filesystem::path Version1Database() {
        std::filesystem::path path = NewDatabase("version1.db");
        TSqliteConnection connection(path.string(), /*create=*/false);
        std::string yieldCounters = "DROP INDEX EPM_TestElement_Test;\n"
                                    "DROP TABLE WrongPasswords;\nDROP TABLE DatabaseIdentity;\n";
        for (const auto& table : YieldTables()) {
            yieldCounters += "DROP TABLE " + std::string(table.Name) + ";\n";
        }
        connection.Execute(std::string("BEGIN; DROP TABLE EPM_TestResult; DROP TABLE "
                                       "TestResultIds;\n") +
                           yieldCounters + kVersion1TestResults);
        {
            TSqliteStatement insert(connection,
                                    "INSERT INTO EPM_TestResult (Id, GUID, BoardGUID, TestResult, "
                                    "LastModifiedDate, ComputerName) VALUES (?, ?, ?, ?, ?, ?)");
            for (int i = 1; i <= 24; ++i) {
                TStoredResult row{3 * i,
                                  "{R" + std::to_string(i) + "}",
                                  kBoards[(i * 5) % 3].first,
                                  i % 4 == 0 ? "Fail" : "Pass",
                                  45000 + i / 100.0,
                                  "station-" + std::to_string(i % 5)};
                insert.Bind(1, row.Id);
                insert.Bind(2, std::string_view(row.Guid));
                insert.Bind(3, std::string_view(row.Board));
                insert.Bind(4, std::string_view(row.Outcome));
                insert.BindValue(5, TColumnValue(row.Modified));
                insert.Bind(6, std::string_view(row.Computer));
                insert.Run();
                insert.Reset();
                stored_.push_back(row);
            }
        }
        connection.Execute("PRAGMA user_version=1; COMMIT;");
        return path;
    }

    // The stored results of a board, in the order they were stored.
    std::vector<TReadResult> Expected(const std::string& board) const {
        std::vector<TReadResult> expected;
        for (const auto& row : stored_) {
            if (row.Board == board) {
                expected.push_back({row.Guid, row.Board, row.Outcome, row.Modified, row.Computer});
            }
        }
        return expected;
    }

    static std::vector<TReadResult> Details(TSqliteStore& store, const std::string& uniqueId) {
        std::vector<TReadResult> read;
        for (const auto& result : store.FindBoardDetails({uniqueId}).Results) {
            read.push_back(Read(result.Get()));
        }
        return read;
    }

    static inline const std::vector<std::pair<std::string, std::string>> kBoards = {
        {"{B0}", "1000AA"}, {"{B1}", "1000BB"}, {"{B2}", "1000CC"}};

    std::filesystem::path folder_;
    std::vector<TStoredResult> stored_;
};

TEST_F(SchemaTest, AVersion1DatabaseIsUpgradedInPlaceWithEveryResultKept) {
    std::filesystem::path path = Version1Database();
    const TRecordTable& results = *FindRecordTable("EPM_TestResult");
    {
        TSqliteStore store(path.string(), TSqliteStore::TOpenMode::Existing);
        for (const auto& [guid, uniqueId] : kBoards) {
            SCOPED_TRACE(uniqueId);
            EXPECT_EQ(Details(store, uniqueId), Expected(guid));
        }
        ASSERT_TRUE(store.FindRecord("{R7}"));

        // New results continue after the largest Id stored before.
        store.Write([&](IStoreWriter& writer) {
            EXPECT_EQ(writer.NextRowNumber(results), 73);
            auto result = NewRecord<TEPM_TestResult>();
            result->SetGUID(WideString::FromUtf8("{R-NEW}"));
            result->SetBoardGUID(WideString::FromUtf8("{B1}"));
            writer.Insert(results, result.As<IPRT_Object>().Get());
            EXPECT_EQ(writer.NextRowNumber(results), 74);
        });
        std::vector<TReadResult> read = Details(store, "1000bb");
        ASSERT_EQ(read.size(), Expected("{B1}").size() + 1);
        EXPECT_EQ(read.back().Guid, "{R-NEW}");
    }
    EXPECT_EQ(QueryDatabase(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(QueryDatabase(path, "PRAGMA user_version"), std::to_string(kSchemaVersion));
    EXPECT_EQ(QueryDatabase(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(SchemaText(path), SchemaText(NewDatabase("new.db")));
    const std::string identity = QueryDatabase(path, "SELECT Identity FROM DatabaseIdentity");
    EXPECT_EQ(identity.size(), 16u) << identity;
    EXPECT_NE(identity, QueryDatabase(folder_ / "new.db", "SELECT Identity FROM DatabaseIdentity"));

    // Opened again, it is read as it is, its identity too.
    TSqliteStore again(path.string(), TSqliteStore::TOpenMode::Existing);
    EXPECT_EQ(Details(again, "1000CC"), Expected("{B2}"));
    EXPECT_EQ(again.DatabaseIdentity(), identity);
}

TEST_F(SchemaTest, ADatabaseThisServerCannotReadIsRefusedUnchanged) {
    struct TCase {
        const char* Name;
        int Version;
        const char* Says;
    };
    const TCase kCases[] = {
        {"made by another program", 0, "schema version 0"},
        {"made by a later server", kSchemaVersion + 1, "a later server made it"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.Name);
        std::filesystem::path path = NewDatabase(std::string(test.Name) + ".db");
        QueryDatabase(path, "PRAGMA user_version=" + std::to_string(test.Version));
        std::string before = SchemaText(path);
        try {
            TSqliteStore store(path.string(), TSqliteStore::TOpenMode::Existing);
            ADD_FAILURE() << "opened";
        } catch (const ESqliteError& error) {
            EXPECT_NE(std::string(error.what()).find(test.Says), std::string::npos) << error.what();
        }
        EXPECT_EQ(SchemaText(path), before);
        EXPECT_EQ(QueryDatabase(path, "PRAGMA user_version"), std::to_string(test.Version));
    }
}

// The board details find a board through the case-blind UniqueID index and
// read its results in key order, without a sort.
TEST_F(SchemaTest, BoardDetailsSearchTheirIndexesInNewAndUpgradedDatabases) {
    struct TPlan {
        const char* Sql;
        const char* Plan;
    };
    const TPlan kPlans[] = {
        {"SELECT * FROM EPM_Board WHERE UniqueID = ? COLLATE NOCASE",
         "SEARCH EPM_Board USING INDEX EPM_Board_UniqueID (UniqueID=?)"},
        {"SELECT * FROM EPM_TestResult WHERE BoardGUID = ? ORDER BY Id",
         "SEARCH EPM_TestResult USING PRIMARY KEY (BoardGUID=?)"},
        {"SELECT * FROM EPM_TestResult WHERE GUID = ?",
         "SEARCH EPM_TestResult USING INDEX EPM_TestResult_GUID (GUID=?)"},
    };
    std::filesystem::path upgraded = Version1Database();
    { TSqliteStore store(upgraded.string(), TSqliteStore::TOpenMode::Existing); }
    for (const auto& path : {NewDatabase("new.db"), upgraded}) {
        SCOPED_TRACE(path.filename().string());
        TSqliteConnection connection(path.string(), /*create=*/false);
        for (const auto& plan : kPlans) {
            SCOPED_TRACE(plan.Sql);
            TSqliteStatement explain(connection, std::string("EXPLAIN QUERY PLAN ") + plan.Sql);
            std::vector<std::string> steps;
            while (explain.Step()) {
                steps.push_back(explain.Text(3));
            }
            EXPECT_EQ(steps, std::vector<std::string>{plan.Plan});
        }
    }
}

} // namespace
} // namespace ostrel
