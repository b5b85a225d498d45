// The binary contract: GUIDs, statuses, references, wide strings, dates and
// the exception/status seam.
#include "common/com/com_ptr.h"
#include "common/com/date_time.h"
#include "common/com/guard.h"
#include "common/com/utf.h"
#include "common/com/wide_string.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace ostrel {
namespace {

constexpr Guid kPortalObject = "{35D59865-D841-4B74-A9A6-6CEB8FAB52C2}"_guid;
static_assert(kPortalObject.Data1 == 0x35D59865);
static_assert(kPortalObject.Data4[7] == 0xC2);

TEST(GuidTest, ParsesAndPrintsUpperCase) {
    auto parsed = Guid::TryParse("{35d59865-d841-4b74-a9a6-6ceb8fab52c2}");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, kPortalObject);
    EXPECT_EQ(parsed->ToString(), "{35D59865-D841-4B74-A9A6-6CEB8FAB52C2}");
}

TEST(GuidTest, RejectsMalformedTexts) {
    const char* kBad[] = {"",
                          "35D59865-D841-4B74-A9A6-6CEB8FAB52C2",
                          "{35D59865-D841-4B74-A9A6-6CEB8FAB52C}",
                          "{35D59865-D841-4B74-A9A66CEB8FAB52C2-}",
                          "{35D59865-D841-4B74-A9A6-6CEB8FAB52CG}",
                          "{35D59865 D841-4B74-A9A6-6CEB8FAB52C2}"};
    for (const char* text : kBad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Guid::TryParse(text));
    }
}

TEST(GuidTest, OrdersByValue) {
    Guid a = "{00000001-0000-0000-0000-000000000000}"_guid;
    Guid b = "{00000002-0000-0000-0000-000000000000}"_guid;
    EXPECT_LT(a, b);
    EXPECT_NE(a, b);
}

TEST(StatusTest, NamesKnownCodesAndFormatsUnknownOnes) {
    EXPECT_EQ(StatusText(E_UNEXPECTED), "E_UNEXPECTED (0x8000FFFF): unexpected failure");
    EXPECT_EQ(StatusText(static_cast<HResult>(0x80001234)), "status 0x80001234");
    EXPECT_TRUE(Failed(E_NOINTERFACE));
    EXPECT_TRUE(Succeeded(S_FALSE));
}

// Counts references so that tests can prove they balance.
class ICounted : public IUnknown {
public:
    static constexpr Guid IID = "{11111111-2222-3333-4444-555555555555}"_guid;
    virtual HResult Value(int* out) = 0;
};

class TCounted : public ICounted {
public:
    explicit TCounted(int* destroyed) : destroyed_(destroyed) {}
    HResult QueryInterface(const Guid& iid, void** object) override {
        *object = nullptr;
        if (iid == IUnknown::IID || iid == ICounted::IID) {
            *object = static_cast<ICounted*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return refs_.Increment(); }
    // Kept out of line: GCC 12 reports a false use-after-free when the
    // deleting Release is inlined into ComPtr's destructor.
    [[gnu::noinline]] uint32_t Release() override {
        if (refs_.Decrement() != 0) {
            return refs_.Value();
        }
        ++*destroyed_;
        delete this;
        return 0;
    }
    HResult Value(int* out) override {
        *out = 7;
        return S_OK;
    }
    uint32_t Refs() const { return refs_.Value(); }

private:
    virtual ~TCounted() = default;
    int* destroyed_;
    TRefCount refs_;
};

TEST(ComPtrTest, ReferencesBalanceThroughCopiesMovesAndQueries) {
    int destroyed = 0;
    {
        auto* raw = new TCounted(&destroyed);
        ComPtr<ICounted> first(raw);
        EXPECT_EQ(raw->Refs(), 1u);
        {
            ComPtr<ICounted> copy = first;
            ComPtr<IUnknown> asUnknown = first.As<IUnknown>();
            EXPECT_EQ(raw->Refs(), 3u);
            ComPtr<ICounted> moved = std::move(copy);
            EXPECT_EQ(raw->Refs(), 3u);
            EXPECT_FALSE(copy);
        }
        EXPECT_EQ(raw->Refs(), 1u);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(ComPtrTest, OutReleasesTheOldReferenceFirst) {
    int destroyed = 0;
    ComPtr<ICounted> holder(new TCounted(&destroyed));
    ComPtr<IUnknown> other(new TCounted(&destroyed));
    ASSERT_EQ(other->QueryInterface(ICounted::IID, holder.OutVoid()), S_OK);
    EXPECT_EQ(destroyed, 1);
    int value = 0;
    holder->Value(&value);
    EXPECT_EQ(value, 7);
}

class IOther : public IUnknown {
public:
    static constexpr Guid IID = "{99999999-2222-3333-4444-555555555555}"_guid;
};

TEST(ComPtrTest, UnsupportedInterfaceGivesEmptyPointer) {
    int destroyed = 0;
    ComPtr<ICounted> holder(new TCounted(&destroyed));
    EXPECT_FALSE(holder.As<IOther>());
}

TEST(WideStringTest, IsOneLengthPrefixedPointerFreeableWithFree) {
    static_assert(sizeof(WideString) == sizeof(void*));
    WideString text = WideString::FromUtf8("Grüße");
    ASSERT_NE(text.Data(), nullptr);
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(text.Data()) - 4, 4);
    EXPECT_EQ(bytes, 10u);
    EXPECT_EQ(text.Data()[5], 0);
    // Another module frees the block with free() of the header address.
    char16_t* raw = text.Detach();
    std::free(reinterpret_cast<char*>(raw) - 4);
}

TEST(WideStringTest, EmptyStringIsNullAndReadsAsEmpty) {
    WideString empty = WideString::FromUtf8("");
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.Length(), 0u);
    EXPECT_EQ(std::u16string_view(empty.CStr()), u"");
}

TEST(UtfTest, RoundTripsEveryPlane) {
    const char* kTexts[] = {"plain", "Grüße", "€ 12", "\xF0\x9F\x94\xA7 tool", ""};
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    }
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x94\xA7").size(), 2u);
}

TEST(UtfTest, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(Utf8ToUtf16("\xC3"), u"\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD"); // overlong
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(DateTimeTest, DayCountsFromTheEpoch) {
    struct Case {
        int Year, Month, Day;
        double Value;
    };
    const Case kCases[] = {{1899, 12, 30, 0},
                           {1900, 1, 1, 2},
                           {2000, 1, 1, 36526},
                           {1899, 12, 29, -1},
                           {2024, 2, 29, 45351}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Value);
        TDateTime value = 99;
        ASSERT_TRUE(TryEncodeDate(c.Year, c.Month, c.Day, value));
        EXPECT_EQ(value, c.Value);
        auto parts = DecodeDate(value);
        EXPECT_EQ(parts.Year, c.Year);
        EXPECT_EQ(parts.Month, c.Month);
        EXPECT_EQ(parts.Day, c.Day);
    }
}

TEST(DateTimeTest, RejectsInvalidDatesAndTimes) {
    TDateTime value = 5;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, value));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, value));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, value));
    EXPECT_EQ(value, 5);
}

TEST(DateTimeTest, TimeOfDayIsTheFraction) {
    TDateTime value = 0;
    ASSERT_TRUE(TryEncodeTime(12, 30, 15, 250, value));
    auto parts = DecodeTime(36526 + value);
    EXPECT_EQ(parts.Hour, 12);
    EXPECT_EQ(parts.Minute, 30);
    EXPECT_EQ(parts.Second, 15);
    EXPECT_EQ(parts.Millisecond, 250);
    // Before the epoch the time comes from the absolute fraction.
    EXPECT_EQ(DecodeTime(-1.25).Hour, 6);
}

TEST(GuardTest, TurnsExceptionsIntoStatuses) {
    EXPECT_EQ(GuardCall([] {}), S_OK);
    EXPECT_EQ(GuardCall([] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(GuardCall([] { throw std::runtime_error("x"); }), E_UNEXPECTED);
    EXPECT_EQ(GuardCall([] { throw 42; }, E_FAIL), E_FAIL);
    EXPECT_EQ(GuardCall([] { throw EStatusError(E_NOINTERFACE, "query"); }), E_NOINTERFACE);
    EXPECT_EQ(GuardCall([] { RequirePointer<int>(nullptr); }), E_POINTER);
}

TEST(GuardTest, CheckStatusRaisesFailuresWithTheirStatus) {
    EXPECT_EQ(CheckStatus(S_FALSE), S_FALSE);
    try {
        CheckStatus(E_ACCESSDENIED, "SignIn");
        FAIL() << "no exception";
    } catch (const EStatusError& e) {
        EXPECT_EQ(e.Status(), E_ACCESSDENIED);
        EXPECT_STREQ(e.what(), "SignIn: E_ACCESSDENIED (0x80070005): access denied");
    }
}

} // namespace
} // namespace ostrel
