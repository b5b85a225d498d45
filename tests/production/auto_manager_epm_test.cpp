// The EPM automatic manager with the cache library absent, and with the real
// library present but no server and nothing loaded.
#include "common/com/guard.h"
#include "production/auto_manager_epm.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Calls each lookup with the same key text, name lookups included, and each list's count, handing
// check the operation's name and whether it gave an answer.
template <class TCheck> void ForEveryOperation(TAutoManager_EPM& manager, TCheck&& check) {
    const WideString key = WideString::FromUtf8("{00000000-0000-0000-0000-000000000000}");
    check("GetClassInfo", bool(manager.GetClassInfo()));
    check("FindBoardKindByGUID", bool(manager.FindBoardKindByGUID(key)));
    check("FindBoardKindByName", bool(manager.FindBoardKindByName(key)));
    check("FindEquipmentClassByGUID", bool(manager.FindEquipmentClassByGUID(key)));
    check("FindAssemblyBatchByGUID", bool(manager.FindAssemblyBatchByGUID(key)));
    check("FindAssemblyBatchByName", bool(manager.FindAssemblyBatchByName(key)));
    check("FindTestStageByGUID", bool(manager.FindTestStageByGUID(key)));
    check("FindTestElementByGUID", bool(manager.FindTestElementByGUID(key)));
    check("FindTestByGUID", bool(manager.FindTestByGUID(key)));
// Expands once per list of OSTREL_AUTO_MANAGER_LISTS; a list X yields the name "XCount" and a call
// to XCount(), any count other than zero counting as an answer.
#define OSTREL_CHECK_LIST(List, IEntry) check(#List "Count", manager.List##Count() != 0);
    OSTREL_AUTO_MANAGER_LISTS(OSTREL_CHECK_LIST)
#undef OSTREL_CHECK_LIST
}

TEST(AutoManagerEpmTest, WithoutTheLibraryEverythingIsNoneZeroOrFalse) {
    // A library file name that is not there, so the manager gets no library to call.
    TPortalCacheLibrary absent("libportalcache-absent.so");
    ComPtr<IAutoManager_EPM> owner(new TAutoManager_EPM(absent));
    // owner holds the COM reference that keeps the object alive; manager is only a typed view of
    // it.
    auto& manager = *static_cast<TAutoManager_EPM*>(owner.Get());
    EXPECT_FALSE(manager.IsCacheReady());
    // Without a library a class request is simply ignored, unlike the throw seen when the library
    // is present but has no server.
    EXPECT_NO_THROW(manager.RequestClasses(WideString::FromUtf8("EPM_BoardKind"), 1));
    ForEveryOperation(manager,
                      [](const char* name, bool answered) { EXPECT_FALSE(answered) << name; });
    EXPECT_FALSE(manager.NewBoard());
    EXPECT_FALSE(manager.NewTestResult());
    EXPECT_FALSE(manager.GetAttachmentsItem(0));
    EXPECT_FALSE(manager.Portal());
    ComPtr<IUnknown> marker;
    // The manager still answers for IPortalCallManager, library or not.
    EXPECT_EQ(owner->QueryInterface(IPortalCallManager::IID, marker.OutVoid()), S_OK);
}

TEST(AutoManagerEpmTest, WithTheLibraryButNoDataRecordsAreNewAndLookUpsEmpty) {
    // An empty cache folder of its own: no offline copy to find.
    char folder[] = "/tmp/ostrel-manager-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the folder; setenv's last argument 1
    // replaces any existing value.
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_CACHE_HOME", folder, 1);
    ComPtr<IAutoManager_EPM> owner(new TAutoManager_EPM());
    auto& manager = *static_cast<TAutoManager_EPM*>(owner.Get());
    // The default constructor loads the real library; a null Portal means it was not found.
    ASSERT_TRUE(manager.Portal()) << "libportalcache.so not found beside the test";
    EXPECT_FALSE(manager.IsCacheReady());
    ComPtr<IEPM_Board> board = manager.NewBoard();
    ASSERT_TRUE(board);
    WideString guid;
    board->GetGUID(&guid);
    // A new board starts without a GUID.
    EXPECT_TRUE(guid.Empty());
    EXPECT_TRUE(manager.NewTestStage());
    EXPECT_TRUE(manager.NewTestElement());
    EXPECT_TRUE(manager.NewTestResult());
    ForEveryOperation(manager, [](const char* name, bool answered) {
        // The class info exists, empty, before anything is loaded.
        EXPECT_EQ(answered, std::string(name) == "GetClassInfo") << name;
    });
    // No server and nothing loaded before: the failing status is raised.
    EXPECT_THROW(manager.RequestClasses(WideString::FromUtf8("EPM_BoardKind"), 1), EStatusError);
    std::filesystem::remove_all(folder);
}

TEST(AutoManagerEpmTest, SignInWithoutAServerFailsAndSaysWhy) {
    ComPtr<IAutoManager_EPM> owner(new TAutoManager_EPM());
    auto& manager = *static_cast<TAutoManager_EPM*>(owner.Get());
    ASSERT_TRUE(manager.Portal()) << "libportalcache.so not found beside the test";
    // Sign-in is reached through the portal object's IPortalConnection interface.
    ComPtr<IPortalConnection> connection = manager.Portal().As<IPortalConnection>();
    struct TCase {
        const char* Address;
        const char* Told;
    };
    // The first three are rejected as addresses; only the last is well formed, and its failure is
    // reported with a different message.
    const TCase cases[] = {
        {"", "not a server address"},
        {"http://", "not a server address"},
        {"ftp://127.0.0.1:21", "not a server address"},
        // Nothing listens on port 1: the connection is refused at once.
        {"127.0.0.1:1", "the portal server did not answer the sign-in"},
    };
    for (const TCase& test : cases) {
        WideString message;
        EXPECT_EQ(connection->SignIn(WideString::FromUtf8(test.Address),
                                     WideString::FromUtf8("operator"),
                                     WideString::FromUtf8("password"), &message),
                  E_FAIL)
            << test.Address;
        // Only part of the message is matched, so wording around it can change.
        EXPECT_NE(message.ToUtf8().find(test.Told), std::string::npos)
            << test.Address << ": " << message.ToUtf8();
    }
}

} // namespace
} // namespace ostrel
