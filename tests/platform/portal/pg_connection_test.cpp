// The PostgreSQL connection: statements sent together in one pipeline come
// back in order; a failing one stops those after it, says which it was, and
// leaves the connection ready for the next caller; a statement is prepared
// once and used again, also after a pipeline that failed.
#include "platform/portal/server/pg_connection.h"
#include "tests/support/private_postgres.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TPrivateDatabase;

class PgConnectionTest : public ::testing::Test {
protected:
    PgConnectionTest()
        : database_(TPrivateDatabase::TContent::Empty), connection_(database_.Uri()) {
        connection_.Execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    }

    TPgStatement Insert(int id, const char* text) {
        return {"INSERT INTO notes (id, text) VALUES ($1, $2)", TPgParams().Integer(id).Text(text)};
    }
    std::string Count() { return database_.Query("SELECT COUNT(*) FROM notes"); }

    TPrivateDatabase database_;
    TPgConnection connection_;
};

TEST_F(PgConnectionTest, StatementsOfAPipelineRunInOrderAndGiveTheirResults) {
    std::vector<TPgResult> results = connection_.Pipeline(
        {Insert(1, "one"),
         Insert(2, "two"),
         {"SELECT text FROM notes WHERE id >= $1 ORDER BY id", TPgParams().Integer(1)},
         {"UPDATE notes SET text = $1", TPgParams().Text("same")}});
    ASSERT_EQ(results.size(), 4u);
    ASSERT_EQ(results[2].Rows(), 2);
    EXPECT_EQ(results[2].Text(0, 0), "one");
    EXPECT_EQ(results[2].Text(1, 0), "two");
    EXPECT_EQ(results[3].Changed(), 2);
    EXPECT_EQ(results[3].Command(), "UPDATE");
    EXPECT_TRUE(connection_.IsIdle());
}

TEST_F(PgConnectionTest, AFailingStatementStopsTheRestAndTheConnectionServesTheNextCaller) {
    const TPgStatement select{"SELECT text FROM notes WHERE id = $1", TPgParams().Integer(1)};
    connection_.Pipeline({Insert(1, "one"), select});
    struct TCase {
        const char* Name;
        TPgStatement Failing;
        const char* State;
    };
    const TCase cases[] = {
        {"refused by the unique index", Insert(1, "again"), "23505"},
        {"a statement the server cannot prepare", {"SELEKT 1", {}}, "42601"},
        {"failing while it runs", {"SELECT 1 / $1::integer", TPgParams().Integer(0)}, "22012"},
    };
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Twice: a statement prepared, or refused, in a failed pipeline is
        // prepared again or refused again the next time.
        for (int round = 0; round < 2; ++round) {
            ++id;
            try {
                connection_.Pipeline(
                    {Insert(id, "before"), select, c.Failing, Insert(id + 100, "after")});
                ADD_FAILURE() << "the pipeline did not fail";
            } catch (const EPgError& error) {
                EXPECT_EQ(error.State(), c.State) << error.what();
                EXPECT_EQ(error.Statement(), 2);
                EXPECT_EQ(error.IsUniqueViolation(), std::string(c.State) == "23505");
            }
            EXPECT_TRUE(connection_.IsIdle());
            // Outside a transaction the pipeline is one: nothing of it stays.
            EXPECT_EQ(database_.Query("SELECT COUNT(*) FROM notes WHERE id >= 10"), "0");
        }
    }
    EXPECT_EQ(connection_.Query(select.Sql, select.Params).Rows(), 1);
    EXPECT_EQ(connection_.Query("SELECT 1 / $1::integer", TPgParams().Integer(1)).Integer(0, 0), 1);
}

TEST_F(PgConnectionTest, ATransactionWithAFailedStatementCommitsNothing) {
    connection_.Pipeline({{"BEGIN", {}}, Insert(1, "one")});
    EXPECT_THROW(connection_.Pipeline({Insert(1, "again")}), EPgError);
    EXPECT_FALSE(connection_.IsIdle());
    // The server ends it with a rollback, which the command's tag tells.
    EXPECT_EQ(connection_.Query("COMMIT").Command(), "ROLLBACK");
    EXPECT_TRUE(connection_.IsIdle());
    EXPECT_EQ(Count(), "0");
}

TEST_F(PgConnectionTest, ValuesOfEveryKindTravelAsParameters) {
    connection_.Execute("CREATE TABLE kinds (t TEXT, i BIGINT, r DOUBLE PRECISION, b BYTEA)");
    const std::string bytes("\0\x01\xff'\"\\", 6);
    connection_.Query("INSERT INTO kinds VALUES ($1, $2, $3, $4), (NULL, NULL, NULL, NULL)",
                      TPgParams().Text("it's \"quoted\"").Integer(-7).Real(45000.1).Bytes(bytes));
    TPgResult read = connection_.Query("SELECT t, i, r, b FROM kinds ORDER BY t NULLS LAST");
    ASSERT_EQ(read.Rows(), 2);
    EXPECT_EQ(read.Text(0, 0), "it's \"quoted\"");
    EXPECT_EQ(read.Integer(0, 1), -7);
    EXPECT_EQ(read.Real(0, 2), 45000.1);
    EXPECT_EQ(read.Bytes(0, 3), bytes);
    for (int column = 0; column < 4; ++column) {
        EXPECT_FALSE(read.IsNull(0, column));
        EXPECT_TRUE(read.IsNull(1, column));
    }
}

} // namespace
} // namespace ostrel
