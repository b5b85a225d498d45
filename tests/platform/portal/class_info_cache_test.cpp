// The class info answer kept as text by the server: the same as one rendered
// afresh, refreshed at each answer, and given up when a definition changes,
// by the server or by any other program writing the database; its tag is the
// same from every server on one database and never another database's.
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/server/demo_factory.h"
#include "platform/portal/server/epm_service.h"
#include "platform/portal/server/session_service.h"
#include "store_fixture.h"

#include <set>

namespace ostrel {
namespace {

constexpr const char* kClasses = "EPM_TestStage, EPM_StationConfiguration, PRT_Attachment";

class ClassInfoCacheTest : public testing::StoreTest {
protected:
    void SetUp() override {
        sessions_.AddAccount("editor", "pw", TAccountRole::Editor);
        CreateDemoFactory(*store_, *store_->FindAccount("editor"), clock_.Now());
        ComPtr<IResult_SignIn> signIn = sessions_.SignIn("editor", "pw");
        WideString token;
        signIn->GetSessionToken(&token);
        editor_ = std::make_unique<TCaller>(sessions_.Authenticate(token.ToUtf8(), "10.0.0.7"));
    }

    // The answer rendered afresh, as before the server kept any.
    std::string Fresh(const char* classes) {
        return RecordToXml(epm_.ClassInfo(*editor_, classes).As<IPortalObject>().Get());
    }

    void Sql(const std::string& sql) { testing::QueryDatabase(folder_ / "portal.db", sql); }

    TSessionService sessions_{*store_, clock_, std::chrono::minutes(60)};
    TEpmService epm_{*store_, clock_};
    std::unique_ptr<TCaller> editor_;
};

TEST_F(ClassInfoCacheTest, KeptAnswerEqualsAFreshOneWithTheTimeOfEachAnswer) {
    std::string first = epm_.ClassInfoXml(*editor_, kClasses);
    EXPECT_EQ(first, Fresh(kClasses));
    clock_.Advance(std::chrono::minutes(5));
    std::string second = epm_.ClassInfoXml(*editor_, kClasses);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, Fresh(kClasses));
    // Another list of the same classes, and another list.
    EXPECT_EQ(epm_.ClassInfoXml(*editor_, "PRT_Attachment EPM_TestStage EPM_TestStage"),
              Fresh("PRT_Attachment EPM_TestStage"));
    EXPECT_EQ(epm_.ClassInfoXml(*editor_, "EPM_Test"), Fresh("EPM_Test"));
    EXPECT_THROW(epm_.ClassInfoXml(*editor_, "EPM_TestResult"), ERequestRefused);
    EXPECT_THROW(epm_.ClassInfoXml(*editor_, "NoSuchClass"), ERequestRefused);
}

TEST_F(ClassInfoCacheTest, DefinitionChangesThroughTheServerAreAnsweredAtOnce) {
    epm_.ClassInfoXml(*editor_, kClasses);
    auto stage = NewRecord<TEPM_TestStage>();
    stage->SetStageName(WideString::FromUtf8("Burn-in chamber"));
    epm_.AddRecords(*editor_, {stage.As<IPRT_Object>()}, TEpmService::TAddMode::AllOrNothing);
    std::string answer = epm_.ClassInfoXml(*editor_, kClasses);
    EXPECT_NE(answer.find("Burn-in chamber"), std::string::npos);
    EXPECT_EQ(answer, Fresh(kClasses));

    std::string guid = testing::QueryDatabase(
        folder_ / "portal.db",
        "SELECT GUID FROM EPM_TestStage WHERE StageName = 'Burn-in chamber'");
    epm_.UpdateOwnership(*editor_, "{0000000A-0000-0000-0000-000000000001}",
                         {epm_.Record(*editor_, guid)});
    answer = epm_.ClassInfoXml(*editor_, kClasses);
    EXPECT_NE(answer.find("{0000000A-0000-0000-0000-000000000001}"), std::string::npos);
}

TEST_F(ClassInfoCacheTest, ChangesByAnotherProgramAreSeenAndResultsChangeNothing) {
    epm_.ClassInfoXml(*editor_, kClasses);
    int64_t version = store_->DefinitionVersion();
    Sql("UPDATE EPM_TestStage SET StageName = 'Renamed by hand' WHERE Id = 1");
    EXPECT_NE(store_->DefinitionVersion(), version);
    EXPECT_NE(epm_.ClassInfoXml(*editor_, kClasses).find("Renamed by hand"), std::string::npos);
    Sql("DELETE FROM EPM_TestStage WHERE StageName = 'Renamed by hand'");
    EXPECT_EQ(epm_.ClassInfoXml(*editor_, kClasses).find("Renamed by hand"), std::string::npos);
    EXPECT_EQ(epm_.ClassInfoXml(*editor_, kClasses), Fresh(kClasses));

    // Boards and test results are not definitions.
    version = store_->DefinitionVersion();
    Sql("UPDATE EPM_Board SET ComputerName = 'elsewhere'");
    Sql("DELETE FROM EPM_TestResult");
    EXPECT_EQ(store_->DefinitionVersion(), version);
}

TEST_F(ClassInfoCacheTest, TagNamesTheDefinitionsAndClassesButNotTheAnswerTime) {
    const std::string tag = epm_.ClassInfoTag(*editor_, kClasses);
    EXPECT_EQ(epm_.ClassInfoText(*editor_, kClasses).Tag(), tag);
    EXPECT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;
    clock_.Advance(std::chrono::minutes(5));
    // The same set of classes in any order and repetition: the same answer.
    const char* kSameClasses[] = {kClasses, "PRT_Attachment EPM_StationConfiguration EPM_TestStage",
                                  ("EPM_TestStage,EPM_TestStage, PRT_Attachment, "
                                   "EPM_StationConfiguration")};
    for (const char* classes : kSameClasses) {
        SCOPED_TRACE(classes);
        EXPECT_EQ(epm_.ClassInfoTag(*editor_, classes), tag);
        EXPECT_EQ(epm_.ClassInfoText(*editor_, classes).Tag(), tag);
    }
    const char* kOtherClasses[] = {"EPM_TestStage, EPM_StationConfiguration",
                                   ("EPM_TestStage, EPM_StationConfiguration, PRT_Attachment, "
                                    "EPM_Test"),
                                   "EPM_BoardKind"};
    std::set<std::string> tags{tag};
    for (const char* classes : kOtherClasses) {
        SCOPED_TRACE(classes);
        std::string other = epm_.ClassInfoTag(*editor_, classes);
        EXPECT_TRUE(tags.insert(other).second) << other;
        EXPECT_EQ(epm_.ClassInfoText(*editor_, classes).Tag(), other);
    }
    EXPECT_THROW(epm_.ClassInfoTag(*editor_, "NoSuchClass"), ERequestRefused);

    // Boards and results are no definitions; a change of a definition by
    // another program gives a new tag, on the new text as well.
    Sql("UPDATE EPM_Board SET ComputerName = 'elsewhere'");
    EXPECT_EQ(epm_.ClassInfoTag(*editor_, kClasses), tag);
    Sql("UPDATE EPM_TestStage SET StageName = 'Renamed by hand' WHERE Id = 1");
    std::string changed = epm_.ClassInfoTag(*editor_, kClasses);
    EXPECT_NE(changed, tag);
    EXPECT_EQ(epm_.ClassInfoText(*editor_, kClasses).Tag(), changed);

    // Another service over the same database (another server, or this one
    // restarted) answers with the same tag.
    TEpmService restarted{*store_, clock_};
    EXPECT_EQ(restarted.ClassInfoTag(*editor_, kClasses), changed);
    EXPECT_EQ(restarted.ClassInfoText(*editor_, kClasses).Tag(), changed);
}

TEST_F(ClassInfoCacheTest, AnswerTimeIsWrittenAsTheRecordsLastRefreshed) {
    clock_.Advance(std::chrono::minutes(7));
    std::string answer = epm_.ClassInfoXml(*editor_, "EPM_TestStage");
    std::string element = "<LastRefreshed>" + epm_.AnswerTimeText() + "</LastRefreshed>";
    EXPECT_NE(answer.find(element), std::string::npos) << element;
}

TEST_F(ClassInfoCacheTest, AnExistingDatabaseGetsTheVersionOnceAndKeepsIt) {
    Sql("UPDATE EPM_Test SET Description = 'x'");
    int64_t version = store_->DefinitionVersion();
    EXPECT_GT(version, 0);
    store_.reset();
    store_ = std::make_unique<TSqliteStore>((folder_ / "portal.db").string(),
                                            TSqliteStore::TOpenMode::Existing);
    EXPECT_EQ(store_->DefinitionVersion(), version);
    // A database from before the version: the counter and its triggers come
    // with the next start.
    store_.reset();
    Sql("DROP TABLE DefinitionVersion");
    for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
        Sql(std::string("DROP TRIGGER \"EPM_Test_") + change + "_Version\"");
    }
    store_ = std::make_unique<TSqliteStore>((folder_ / "portal.db").string(),
                                            TSqliteStore::TOpenMode::Existing);
    EXPECT_EQ(store_->DefinitionVersion(), 0);
    Sql("UPDATE EPM_Test SET Description = 'y'");
    EXPECT_GT(store_->DefinitionVersion(), 0);
}

TEST_F(ClassInfoCacheTest, KeptAnswersStayWithinTheirBound) {
    // Room for the largest answer below and a little more.
    const size_t largest = epm_.ClassInfoText(*editor_, kClasses).Size();
    TEpmService bounded(*store_, clock_, largest + largest / 2);
    const char* kSets[] = {kClasses, "EPM_TestStage", "PRT_Attachment, EPM_TestStage", kClasses,
                           "EPM_StationConfiguration, EPM_TestStage"};
    for (const char* classes : kSets) {
        SCOPED_TRACE(classes);
        EXPECT_EQ(bounded.ClassInfoText(*editor_, classes).Joined().size(),
                  epm_.ClassInfoText(*editor_, classes).Size());
        EXPECT_GT(bounded.KeptClassInfoBytes(), 0u);
        EXPECT_LE(bounded.KeptClassInfoBytes(), largest + largest / 2);
    }
    // An answer larger than the whole room is given, not kept.
    TEpmService tiny(*store_, clock_, 16);
    EXPECT_EQ(tiny.ClassInfoText(*editor_, kClasses).Joined(),
              epm_.ClassInfoText(*editor_, kClasses).Joined());
    EXPECT_EQ(tiny.KeptClassInfoBytes(), 0u);
}

// Two servers on one database, on either store.
class ClassInfoTagTest : public testing::AnyStoreTest {
protected:
    void AddStage(IPortalStore& store, const char* guid) {
        auto stage = NewRecord<TEPM_TestStage>();
        stage->SetGUID(WideString::FromUtf8(guid));
        stage->SetStageName(WideString::FromUtf8("Burn-in chamber"));
        store.Write([&](IStoreWriter& writer) {
            writer.Insert(*FindRecordTable("EPM_TestStage"), stage.As<IPRT_Object>().Get());
        });
    }

    testing::FakeClock clock_;
    const TCaller editor_{TSignedIn{{}, TAccount{"{A1}", "editor", "", TAccountRole::Editor}},
                          "10.0.0.7"};
};

TEST_P(ClassInfoTagTest, EveryServerOnOneDatabaseAnswersTheSameTagAndNoOtherDatabaseDoes) {
    std::unique_ptr<IPortalStore> secondStore = OpenAgain();
    TEpmService first{*store_, clock_};
    auto second = std::make_unique<TEpmService>(*secondStore, clock_);
    const std::string tag = first.ClassInfoTag(editor_, kClasses);
    EXPECT_EQ(second->ClassInfoTag(editor_, kClasses), tag);
    EXPECT_EQ(second->ClassInfoText(editor_, kClasses).Tag(), tag);

    // A definition added through the first changes the tag on both.
    AddStage(*store_, "{S1}");
    const std::string changed = first.ClassInfoTag(editor_, kClasses);
    EXPECT_NE(changed, tag);
    EXPECT_EQ(second->ClassInfoTag(editor_, kClasses), changed);
    EXPECT_EQ(second->ClassInfoText(editor_, kClasses).Tag(), changed);

    // The second server restarted.
    second.reset();
    secondStore = OpenAgain();
    EXPECT_EQ(TEpmService(*secondStore, clock_).ClassInfoTag(editor_, kClasses), changed);

    // Another database with definitions of the same version.
    std::unique_ptr<IPortalStore> other = NewOtherDatabase();
    AddStage(*other, "{S1}");
    ASSERT_EQ(other->DefinitionVersion(), store_->DefinitionVersion());
    TEpmService otherServer{*other, clock_};
    EXPECT_NE(otherServer.ClassInfoTag(editor_, kClasses), changed);
    EXPECT_NE(otherServer.ClassInfoText(editor_, kClasses).Tag(), changed);
}

INSTANTIATE_TEST_SUITE_P(Stores, ClassInfoTagTest,
                         ::testing::Values(testing::TStoreKind::Sqlite,
                                           testing::TStoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

} // namespace
} // namespace ostrel
