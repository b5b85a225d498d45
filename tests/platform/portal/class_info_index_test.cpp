#include "platform/portal/cache/class_info_index.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

ComPtr<IEPM_BoardKind> Kind(const char* guid, const char* name) {
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetGUID(WideString::FromUtf8(guid));
    kind->SetBoardKindName(WideString::FromUtf8(name));
    return kind.As<IEPM_BoardKind>();
}

TEST(ClassInfoIndexTest, FindsByGuidExactlyAndByNameInAnyCaseFirstOneWinning) {
    auto info = NewRecord<TEPM_ClassInfo>();
    auto first = Kind("{K1}", "QB-KX2");
    auto second = Kind("{K2}", "qb-kx2");
    info->AddBoardKindsItem(first.Get());
    info->AddBoardKindsItem(second.Get());
    TClassInfoIndex index;
    EXPECT_EQ(index.KindsByGuid.Find(info.Get(), u"{K2}").Get(), second.Get());
    EXPECT_FALSE(index.KindsByGuid.Find(info.Get(), u"{k2}"));
    EXPECT_EQ(index.KindsByName.Find(info.Get(), u"Qb-Kx2").Get(), first.Get());
    EXPECT_FALSE(index.KindsByName.Find(info.Get(), u"QB-KX3"));
}

TEST(ClassInfoIndexTest, FollowsRecordsAddedRemovedOrRenamedAfterTheLoad) {
    auto info = NewRecord<TEPM_ClassInfo>();
    auto kind = Kind("{K1}", "A");
    info->AddBoardKindsItem(kind.Get());
    TClassInfoIndex index;
    ASSERT_TRUE(index.KindsByGuid.Find(info.Get(), u"{K1}"));

    auto added = Kind("{K2}", "B");
    info->AddBoardKindsItem(added.Get());
    EXPECT_EQ(index.KindsByGuid.Find(info.Get(), u"{K2}").Get(), added.Get());

    kind->SetGUID(WideString::FromUtf8("{K9}"));
    EXPECT_FALSE(index.KindsByGuid.Find(info.Get(), u"{K1}"));
    EXPECT_EQ(index.KindsByGuid.Find(info.Get(), u"{K9}").Get(), kind.Get());

    info->DeleteBoardKindsItem(0);
    EXPECT_FALSE(index.KindsByGuid.Find(info.Get(), u"{K9}"));
}

} // namespace
} // namespace ostrel
