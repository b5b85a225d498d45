#include "platform/portal/cache/background_release.h"
#include "records/epm_records.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace ostrel {
namespace {

ComPtr<IPortalObject> NewBoard() {
    return NewRecord<TEPM_Board>().As<IPortalObject>();
}

TEST(BackgroundReleaseTest, OnlyARecordNothingElseHoldsOrWatchesMayGo) {
    ComPtr<IPortalObject> alone = NewBoard();
    EXPECT_TRUE(HeldOnlyHere(alone.Get()));

    ComPtr<IPortalObject> shared = NewBoard();
    ComPtr<IPortalObject> holder = shared;
    EXPECT_FALSE(HeldOnlyHere(shared.Get()));
    holder = {};
    EXPECT_TRUE(HeldOnlyHere(shared.Get()));

    ComPtr<IPortalObject> watched = NewBoard();
    TSerializable* object = nullptr;
    ASSERT_EQ(watched->GetObject(&object), S_OK);
    object->SetOnDestroy([](TSerializable*) {});
    EXPECT_FALSE(HeldOnlyHere(watched.Get()));
}

TEST(BackgroundReleaseTest, RecordsPostedAreDestroyedOnAnotherThread) {
    std::mutex mutex;
    std::vector<std::thread::id> destroyedOn;
    TBackgroundRelease release;
    for (int round = 0; round < 3; ++round) {
        std::vector<ComPtr<IPortalObject>> records;
        for (int i = 0; i < 100; ++i) {
            records.push_back(NewBoard());
            TSerializable* object = nullptr;
            ASSERT_EQ(records.back()->GetObject(&object), S_OK);
            object->SetOnDestroy([&](TSerializable*) {
                std::lock_guard lock(mutex);
                destroyedOn.push_back(std::this_thread::get_id());
            });
        }
        release.Post(std::move(records));
    }
    release.Flush();
    ASSERT_EQ(destroyedOn.size(), 300u);
    for (std::thread::id thread : destroyedOn) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST(BackgroundReleaseTest, NothingPostedIsLeftWhenTheReleaseIsGone) {
    int destroyed = 0;
    {
        TBackgroundRelease release;
        std::vector<ComPtr<IPortalObject>> records{NewBoard()};
        TSerializable* object = nullptr;
        ASSERT_EQ(records.back()->GetObject(&object), S_OK);
        object->SetOnDestroy([&](TSerializable*) { ++destroyed; });
        release.Post(std::move(records));
    }
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace ostrel
