// The store interface on both stores: records through their tables, look-ups
// without regard to letter case, concurrent writes each in a transaction of
// their own, sessions, wrong passwords, the definition version and the
// database's identity.
#include "common/com/guard.h"
#include "platform/portal/server/sqlite_schema.h"
#include "store_fixture.h"
#include "tests/support/wide_text.h"

#include <thread>

namespace ostrel {
namespace {

using testing::AnyStoreTest;
using testing::StoreKindName;
using testing::TStoreKind;
using testing::W;

// Tests that run the same checks on the SQLite and the PostgreSQL store through the IPortalStore
// interface. Records are built with NewRecord, written through Write callbacks that receive an
// IStoreWriter, and read back by FindRecord, FindBoardDetails, ReadAll and ReadAttachment. A
// callback that throws refuses its whole write, and the tests check that nothing it inserted
// remains. The fixture provides store_, a way to reopen the same database (OpenAgain), a second
// database (NewOtherDatabase) and raw SQL as another program. Two plain tests open private
// PostgreSQL databases directly to check how the schema is opened and that a failed statement
// rolls back its transaction.
ComPtr<IEPM_Board> Board(const char* guid, const char* uniqueId) {
    auto board = NewRecord<TEPM_Board>();
    board->SetGUID(W(guid));
    board->SetUniqueID(W(uniqueId));
    return board.As<IEPM_Board>();
}

// Each call is its own Write, so its own transaction. RecordTableOf picks the table from the
// record's type, and a conflict raised by the insert propagates out of Write, where the tests
// expect EStoreConflict for duplicates.
void Insert(IPortalStore& store, IPRT_Object* record) {
    store.Write([&](IStoreWriter& writer) { writer.Insert(*RecordTableOf(record), record); });
}

// The fields cover non-ASCII text with markup characters, a fractional date, a boolean set to 1
// and one left as kNilBoolean, an enumeration and a negative integer.
TEST_P(AnyStoreTest, EveryKindOfFieldSurvivesARoundTrip) {
    auto element = NewRecord<TEPM_TestElement>();
    element->SetGUID(W("{E1}"));
    element->SetOwnerGUID(W("{OWNER}"));
    element->SetLastModifiedDate(45000.25);
    element->SetDescription(W("Prüfung <1> & 'two'"));
    element->SetDownloadFlashWrite(1);
    element->SetDownloadReset(kNilBoolean);
    element->SetKind(TestElementKind::eTestElement_RecordTestResults);
    element->SetTestIdentifier(-7);
    Insert(*store_, element.As<IPRT_Object>().Get());

    auto read = store_->FindRecord("{E1}").As<IEPM_TestElement>();
    ASSERT_TRUE(read);
    const TRecordTable& table = *FindRecordTable("EPM_TestElement");
    // table.Get compares every column of the read record with the written one; the checks below
    // repeat a few fields by name.
    EXPECT_EQ(table.Get(read.As<IPRT_Object>().Get()), table.Get(element.As<IPRT_Object>().Get()));
    WideString owner;
    TDateTime modified = 0;
    read->GetOwnerGUID(&owner);
    read->GetLastModifiedDate(&modified);
    EXPECT_EQ(owner.ToUtf8(), "{OWNER}");
    EXPECT_EQ(modified, 45000.25);
    uint8_t reset = 0;
    read->GetDownloadReset(&reset);
    // kNilBoolean must come back as itself, not be folded into 0.
    EXPECT_EQ(reset, kNilBoolean);
    EXPECT_FALSE(store_->FindRecord("{E2}"));
}

TEST_P(AnyStoreTest, BoardsAreFoundByUniqueIdInAnyLetterCaseWithTheirResults) {
    Insert(*store_, Board("{B1}", "AB12cd").As<IPRT_Object>().Get());
    Insert(*store_, Board("{B2}", "ZZ99").As<IPRT_Object>().Get());
    for (const char* guid : {"{R1}", "{R2}"}) {
        auto result = NewRecord<TEPM_TestResult>();
        result->SetGUID(W(guid));
        result->SetBoardGUID(W("{B1}"));
        Insert(*store_, result.As<IPRT_Object>().Get());
    }
    // "ab12CD" and "AB12CD" both match {B1}, and "nothing" matches no board, so two boards are
    // expected. {B2} was inserted second but is asked for first, and the test expects it first.
    // Both results belong to {B1}.
    TBoardDetails details = store_->FindBoardDetails({"zz99", "ab12CD", "nothing", "AB12CD"});
    ASSERT_EQ(details.Boards.size(), 2u);
    WideString guid;
    details.Boards[0]->GetGUID(&guid);
    EXPECT_EQ(guid.ToUtf8(), "{B2}");
    EXPECT_EQ(details.Results.size(), 2u);

    // A second board with the same identifier in another letter case is a
    // conflict, and the failed write leaves nothing behind.
    EXPECT_THROW(Insert(*store_, Board("{B3}", "ab12CD").As<IPRT_Object>().Get()), EStoreConflict);
    EXPECT_FALSE(store_->FindRecord("{B3}"));
}

// 8 threads each insert 50 boards with distinct identifiers "t-i", which makes 400 boards in
// separate concurrent transactions.
TEST_P(AnyStoreTest, ConcurrentWritesAreEachStoredOnceAndAFailureStaysAlone) {
    constexpr int kThreads = 8;
    constexpr int kWrites = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                std::string id = std::to_string(t) + "-" + std::to_string(i);
                Insert(*store_,
                       Board(("{" + id + "}").c_str(), id.c_str()).As<IPRT_Object>().Get());
                // i = 0, 10, 20, 30, 40 gives five refused writes per thread, 40 in all. None of
                // them may remove or duplicate a board another thread wrote.
                if (i % 10 == 0) {
                    // Refused inside its own transaction share.
                    EXPECT_THROW(
                        store_->Write([](IStoreWriter&) { throw std::runtime_error("no"); }),
                        std::runtime_error);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 8 × 50 = 400: every insert is kept exactly once despite the interleaved failures.
    EXPECT_EQ(store_->ReadAll(*FindRecordTable("EPM_Board")).size(), size_t{kThreads * kWrites});
}

TEST_P(AnyStoreTest, SessionsComeWithTheirAccount) {
    TAccount account{"{A1}", "Editor", "hash", TAccountRole::Editor};
    store_->Write([&](IStoreWriter& writer) {
        writer.AddAccount(account);
        writer.AddSession(TSession{"token-hash", "{S1}", "Editor now", "{A1}", 100, 101});
    });
    // Adding the same account a second time is a conflict.
    EXPECT_THROW(store_->Write([&](IStoreWriter& writer) { writer.AddAccount(account); }),
                 EStoreConflict);
    // The account was stored as "Editor", so the look-up by name ignores letter case.
    ASSERT_TRUE(store_->FindAccount("editor"));
    std::optional<TSignedIn> found = store_->FindSession("token-hash");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Account.Name, "Editor");
    EXPECT_EQ(found->Account.Role, TAccountRole::Editor);
    EXPECT_EQ(found->Session.ExpiresAt, 101);
    // A later sign-in drops sessions that have run out.
    store_->Write([&](IStoreWriter& writer) {
        writer.AddSession(TSession{"other", "{S2}", "Editor later", "{A1}", 200, 201});
    });
    // The second session's values 200 and 201 lie past the first session's ExpiresAt of 101, and
    // the first session is gone afterwards.
    EXPECT_FALSE(store_->FindSession("token-hash"));
}

// "key count lastWrong" of each of the keys that has a count.
std::string WrongPasswordsOf(IPortalStore& store, const std::vector<std::string>& keys) {
    std::string counted;
    for (const std::string& key : keys) {
        if (std::optional<TWrongPasswords> wrong = store.FindWrongPasswords(key)) {
            counted += (counted.empty() ? "" : ", ") + key + " " + std::to_string(wrong->Count) +
                       " " + std::to_string(wrong->LastWrong);
        }
    }
    return counted;
}

// Trace with kKeep = 3. In step three, forgetBefore 10.5 drops b (last wrong at 10) but keeps a
// (11), and c and d join. In step four, d rises to 2 and e is added; that makes four entries, so
// the oldest, a at 11, is dropped. In step five, c's last wrong at 12 is before 12.5, so c
// restarts at 1; d rises to 3; e, at 13, survives.
TEST_P(AnyStoreTest, WrongPasswordsAreCountedForgottenAndBounded) {
    struct TStep {
        const char* What;
        std::vector<std::string> Keys;
        TDateTime Now;
        TDateTime ForgetBefore;
        const char* Counted;
    };
    constexpr size_t kKeep = 3;
    const TStep kSteps[] = {
        {"two keys", {"a", "b"}, 10, 0, "a 1 10.000000, b 1 10.000000"},
        {"one of them again", {"a"}, 11, 0, "a 2 11.000000, b 1 10.000000"},
        {"the ones before forgetBefore forgotten",
         {"c", "d"},
         12,
         10.5,
         "a 2 11.000000, c 1 12.000000, d 1 12.000000"},
        {"beyond the kept number the oldest dropped",
         {"d", "e"},
         13,
         0,
         "c 1 12.000000, d 2 13.000000, e 1 13.000000"},
        {"a count whose last one is before forgetBefore starts afresh",
         {"c", "d"},
         20,
         12.5,
         "c 1 20.000000, d 3 20.000000, e 1 13.000000"},
    };
    const std::vector<std::string> kKeys = {"a", "b", "c", "d", "e"};
    for (const TStep& step : kSteps) {
        SCOPED_TRACE(step.What);
        store_->Write([&](IStoreWriter& writer) {
            writer.CountWrongPassword(step.Keys, step.Now, step.ForgetBefore, kKeep);
        });
        EXPECT_EQ(WrongPasswordsOf(*store_, kKeys), step.Counted);
    }
    // Clearing removes the key's entry entirely instead of setting its count to zero.
    store_->Write([](IStoreWriter& writer) { writer.ClearWrongPasswords("d"); });
    EXPECT_EQ(WrongPasswordsOf(*store_, kKeys), "c 1 20.000000, e 1 13.000000");
    // Another server on the database reads the same counts.
    EXPECT_EQ(WrongPasswordsOf(*OpenAgain(), kKeys), "c 1 20.000000, e 1 13.000000");
}

TEST_P(AnyStoreTest, TheDatabaseIdentityIsDrawnOnceForEachDatabase) {
    const std::string identity = store_->DatabaseIdentity();
    // The identity is 16 lowercase hexadecimal characters.
    EXPECT_EQ(identity.size(), 16u) << identity;
    EXPECT_EQ(identity.find_first_not_of("0123456789abcdef"), std::string::npos) << identity;
    store_.reset();
    store_ = OpenAgain();
    EXPECT_EQ(store_->DatabaseIdentity(), identity) << "kept over a restart";
    // A separate database draws its own identity.
    EXPECT_NE(NewOtherDatabase()->DatabaseIdentity(), identity);
}

// A database as the previous schema version left it, without the wrong
// passwords and the identity, gets both when it is opened, and keeps the
// identity from then on.
TEST_P(AnyStoreTest, ADatabaseOfThePreviousVersionGetsTheWrongPasswordsAndAnIdentity) {
    // The store is closed before the schema is altered underneath it.
    store_.reset();
    // The version markers differ by store: a row in ostrel_schema for PostgreSQL, user_version for
    // SQLite.
    QueryAsAnotherProgram("DROP TABLE WrongPasswords; DROP TABLE DatabaseIdentity; " +
                          std::string(postgres_ ? "UPDATE ostrel_schema SET version = 2"
                                                : "PRAGMA user_version = 3"));
    store_ = OpenAgain();
    // Opening raises the marker to the current version while recreating both tables.
    EXPECT_EQ(QueryAsAnotherProgram(postgres_ ? "SELECT version FROM ostrel_schema"
                                              : "PRAGMA user_version"),
              std::to_string(postgres_ ? kPgSchemaVersion : kSchemaVersion));
    const std::string identity = store_->DatabaseIdentity();
    EXPECT_EQ(identity.size(), 16u) << identity;
    store_->Write([](IStoreWriter& writer) { writer.CountWrongPassword({"name x"}, 10, 0, 100); });
    EXPECT_EQ(WrongPasswordsOf(*store_, {"name x"}), "name x 1 10.000000");
    store_.reset();
    store_ = OpenAgain();
    EXPECT_EQ(store_->DatabaseIdentity(), identity);
    // The identity and the counts written after the upgrade survive a further reopen.
    EXPECT_EQ(WrongPasswordsOf(*store_, {"name x"}), "name x 1 10.000000");
}

TEST_P(AnyStoreTest, TheDefinitionVersionChangesWithEveryDefinitionChangeOnly) {
    int64_t start = store_->DefinitionVersion();
    Insert(*store_, Board("{B1}", "U1").As<IPRT_Object>().Get());
    // Only definition records, such as test stages, move the version; boards leave it alone.
    EXPECT_EQ(store_->DefinitionVersion(), start) << "a board is no definition";

    auto stage = NewRecord<TEPM_TestStage>();
    stage->SetGUID(W("{S1}"));
    Insert(*store_, stage.As<IPRT_Object>().Get());
    int64_t added = store_->DefinitionVersion();
    EXPECT_NE(added, start);

    // A failed write changes nothing, the version neither.
    EXPECT_THROW(store_->Write([&](IStoreWriter& writer) {
        writer.Insert(*FindRecordTable("EPM_TestStage"), stage.As<IPRT_Object>().Get());
    }),
                 EStoreConflict);
    // The duplicate insert conflicts and is rolled back, so the version stays at the value the
    // first stage insert gave it.
    EXPECT_EQ(store_->DefinitionVersion(), added);

    // Changed and removed by another program.
    QueryAsAnotherProgram("UPDATE EPM_TestStage SET OwnerGUID = 'someone' WHERE GUID = '{S1}'");
    int64_t changed = store_->DefinitionVersion();
    EXPECT_NE(changed, added);
    QueryAsAnotherProgram("DELETE FROM EPM_TestStage WHERE GUID = '{S1}'");
    EXPECT_NE(store_->DefinitionVersion(), changed);
    EXPECT_FALSE(store_->FindRecord("{S1}"));
}

TEST_P(AnyStoreTest, AWriteReadsItsOwnChangesAndARefusedOneLeavesNone) {
    const TRecordTable& boards = *FindRecordTable("EPM_Board");
    store_->Write([&](IStoreWriter& writer) {
        writer.Insert(boards, Board("{B1}", "Mine").As<IPRT_Object>().Get());
        // Inside the open write the insert is already visible, and this identifier check ignores
        // letter case.
        EXPECT_TRUE(writer.UniqueIdRegistered("MINE"));
        // FindRecords answers each table and GUID pair in order. {B1} looked up in the EPM_Test
        // table gives an empty entry, so each look-up is bound to its table.
        auto found = writer.FindRecords(
            {{&boards, "{NONE}"}, {&boards, "{B1}"}, {FindRecordTable("EPM_Test"), "{B1}"}});
        ASSERT_EQ(found.size(), 3u);
        EXPECT_FALSE(found[0]);
        EXPECT_TRUE(found[1].As<IEPM_Board>());
        EXPECT_FALSE(found[2]);
        auto board = writer.FindRecord(boards, "{B1}").As<IEPM_Board>();
        ASSERT_TRUE(board);
        board->SetBoardInstanceName(W("renamed"));
        writer.Update(boards, board.As<IPRT_Object>().Get());
        WideString name;
        writer.FindRecord(boards, "{B1}").As<IEPM_Board>()->GetBoardInstanceName(&name);
        EXPECT_EQ(name.ToUtf8(), "renamed");
        // SetOwner reports whether a record with that GUID existed.
        EXPECT_TRUE(writer.SetOwner("{B1}", "{OWNER}", 45000));
        EXPECT_FALSE(writer.SetOwner("{NONE}", "{OWNER}", 45000));
    });
    EXPECT_EQ(store_->FindBoardDetails({"mine"}).Boards.size(), 1u);

    // The record is visible inside the write right up to the throw. Afterwards neither the GUID
    // look-up nor the identifier search finds it.
    EXPECT_THROW(store_->Write([&](IStoreWriter& writer) {
        writer.Insert(boards, Board("{B2}", "Other").As<IPRT_Object>().Get());
        ASSERT_TRUE(writer.FindRecord(boards, "{B2}"));
        throw std::runtime_error("refused after the insert");
    }),
                 std::runtime_error);
    EXPECT_FALSE(store_->FindRecord("{B2}"));
    EXPECT_TRUE(store_->FindBoardDetails({"other"}).Boards.empty());
}

TEST_P(AnyStoreTest, AttachmentBytesComeBackUnchanged) {
    auto attachment = NewRecord<TPRT_Attachment>();
    attachment->SetGUID(W("{F1}"));
    attachment->SetAttachmentName(W("monitor.bin"));
    attachment->SetContentType(W("application/octet-stream"));
    // The length 8 is given explicitly because the bytes start with a NUL. Quotes, a backslash,
    // 0xff and a newline test that the contents pass through the store unescaped.
    const std::string bytes("\0\x01\xff\\x'\"\n", 8);
    store_->Write([&](IStoreWriter& writer) {
        writer.Insert(*FindRecordTable("PRT_Attachment"), attachment.As<IPRT_Object>().Get());
        writer.SetAttachmentContent("{F1}", bytes);
    });
    std::optional<TAttachmentContent> read = store_->ReadAttachment("{F1}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name, "monitor.bin");
    EXPECT_EQ(read->Bytes, bytes);
    EXPECT_FALSE(store_->ReadAttachment("{F2}"));
}

// A PostgreSQL database is given a schema once, opened only with the schema
// of this server version, and left as it was when refused.
TEST(PostgresSchemaTest, OnlyAnEmptyDatabaseGetsASchemaAndALaterOneIsRefusedUnchanged) {
    using testing::TPrivateDatabase;
    // Opening an empty database as Existing is refused, and the refusal creates no tables.
    TPrivateDatabase empty(TPrivateDatabase::TContent::Empty);
    EXPECT_THROW(TPgStore(empty.Uri(), TPgSchemaOpening::Existing), EPgError);
    EXPECT_EQ(empty.Query("SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"), "0");

    TPrivateDatabase demo(TPrivateDatabase::TContent::Demo);
    // CreateNew is refused on a database that already holds data.
    EXPECT_THROW(TPgStore(demo.Uri(), TPgSchemaOpening::CreateNew), EPgError);
    TPgStore(demo.Uri(), TPgSchemaOpening::Existing);

    // The version is pushed one past this server's, so the open must be refused with the "a later
    // server made it" message.
    demo.Query("UPDATE ostrel_schema SET version = version + 1");
    const std::string boards = demo.Query("SELECT COUNT(*) FROM epm_board");
    try {
        TPgStore(demo.Uri(), TPgSchemaOpening::Existing);
        ADD_FAILURE() << "a database of a later version was opened";
    } catch (const EPgError& refused) {
        EXPECT_NE(std::string(refused.what()).find("a later server made it"), std::string::npos)
            << refused.what();
    }
    // The refusal leaves both the version marker and the board rows untouched.
    EXPECT_EQ(demo.Query("SELECT version FROM ostrel_schema"),
              std::to_string(kPgSchemaVersion + 1));
    EXPECT_EQ(demo.Query("SELECT COUNT(*) FROM epm_board"), boards);
}

// A PostgreSQL transaction in which a statement failed is rolled back by
// the server even if the work went on past the failure: the write is
// refused, not acknowledged.
TEST(PostgresWriteTest, AWriteWhoseWorkPassedOverAFailureIsRefusedWhole) {
    testing::TPrivateDatabase database(testing::TPrivateDatabase::TContent::Empty);
    TPgStore store(database.Uri(), TPgSchemaOpening::CreateNew);
    const TRecordTable& boards = *FindRecordTable("EPM_Board");
    Insert(store, Board("{B1}", "U1").As<IPRT_Object>().Get());
    // {B2} is inserted before the duplicate {B1} statement fails, and the callback catches the
    // conflict and returns normally. The refusal must therefore come from the store when it
    // commits a transaction PostgreSQL has already marked as failed.
    EXPECT_THROW(store.Write([&](IStoreWriter& writer) {
        writer.Insert(boards, Board("{B2}", "U2").As<IPRT_Object>().Get());
        writer.Insert(boards, Board("{B1}", "U3").As<IPRT_Object>().Get());
        try {
            writer.FindRecord(boards, "{B2}");
        } catch (const EStoreConflict&) {
            // Passed over: the write goes on to its commit.
        }
    }),
                 EPgError);
    EXPECT_FALSE(store.FindRecord("{B2}"));
    // The single remaining row is the {B1} written before, so {B2} was rolled back together with
    // the failure.
    EXPECT_EQ(database.Query("SELECT COUNT(*) FROM epm_board"), "1");
}

// Every AnyStoreTest case runs once on SQLite and once on PostgreSQL, and the test name carries
// the store's name.
INSTANTIATE_TEST_SUITE_P(Stores, AnyStoreTest,
                         ::testing::Values(TStoreKind::Sqlite, TStoreKind::Postgres),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace ostrel
