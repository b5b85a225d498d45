// Batch and vendor names, batch numbers, the Index order of stages and
// elements, and the grids' dates.
#include "production/display_date.h"
#include "production/production_texts.h"
#include "records/epm_records.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ProductionTextsTest, BatchAndVendorNames) {
    struct Case {
        int64_t Number;
        const char* Batch;
        const char* Vendor;
    };
    const Case kCases[] = {{12, "AB-0000012", "VN-0000012"},
                           {0, "AB-0000000", "VN-0000000"},
                           {1234567, "AB-1234567", "VN-1234567"},
                           {12345678, "AB-12345678", "VN-12345678"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Number);
        EXPECT_EQ(BatchName(c.Number), c.Batch);
        EXPECT_EQ(VendorName(c.Number), c.Vendor);
    }
}

TEST(ProductionTextsTest, BatchNumberIsTheTrailingDigits) {
    struct Case {
        std::string Name;
        int32_t Number;
    };
    const Case kCases[] = {{"AB-0000012", 12},
                           {"Batch", 0},
                           {"", 0},
                           {"AB-12345678", 12345678},
                           {"12x", 0},
                           {"B7", 7},
                           {"AB-99999999999", 0},
                           {std::string(300, 'x') + "5", 0},
                           {std::string(250, 'x') + "42", 42}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BatchNumberOfName(c.Name), c.Number);
    }
    EXPECT_EQ(BatchNumberOfName(BatchName(4711)), 4711);
}

std::vector<std::string> Names(const std::vector<ComPtr<IEPM_TestStage>>& stages) {
    std::vector<std::string> names;
    for (const auto& stage : stages) {
        WideString name;
        stage->GetStageName(&name);
        names.push_back(name.ToUtf8());
    }
    return names;
}

std::vector<ComPtr<IEPM_TestStage>>
Stages(std::initializer_list<std::pair<const char*, const char*>> nameAndIndex) {
    std::vector<ComPtr<IEPM_TestStage>> stages;
    for (const auto& [name, index] : nameAndIndex) {
        auto stage = NewRecord<TEPM_TestStage>();
        stage->SetStageName(WideString::FromUtf8(name));
        stage->SetIndex(WideString::FromUtf8(index));
        stages.push_back(stage);
    }
    return stages;
}

TEST(ProductionTextsTest, IndexOrderReadsNonNumbersAsZero) {
    auto stages = Stages({{"ten", "10"}, {"two", "2"}, {"x", "x"}});
    SortByIndex(stages);
    EXPECT_EQ(Names(stages), (std::vector<std::string>{"x", "two", "ten"}));
}

TEST(ProductionTextsTest, EqualIndexesKeepTheExchangeOrder) {
    // i=0: j=1 (1<5) swaps -> a1 b5 c1 d5; j=2 (1<1 no); j=3 no.
    // i=1: j=2 (1<5) swaps -> a1 c1 b5 d5; j=3 no.  i=2: nothing.
    auto stages = Stages({{"b", "5"}, {"a", "1"}, {"c", "1"}, {"d", "5"}});
    SortByIndex(stages);
    EXPECT_EQ(Names(stages), (std::vector<std::string>{"a", "c", "b", "d"}));
    // The rule is not stable: here the later of two equal keys comes first.
    auto unstable = Stages({{"p", "3"}, {"q", "3"}, {"r", "1"}});
    SortByIndex(unstable);
    EXPECT_EQ(Names(unstable), (std::vector<std::string>{"r", "q", "p"}));
}

TEST(ProductionTextsTest, IndexKeys) {
    struct Case {
        const char* Text;
        int32_t Key;
    };
    const Case kCases[] = {{"10", 10}, {"-3", -3}, {"+4", 4},         {"", 0},
                           {" 5", 0},  {"5a", 0},  {"99999999999", 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(IndexKey(WideString::FromUtf8(c.Text)), c.Key);
    }
}

} // namespace
TEST(DisplayDateTimeTest, ShortDateByTheLocalesPatternAndTimeUnlessMidnight) {
    TDateTime date = 0;
    TDateTime time = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 3, 5, date));
    ASSERT_TRUE(TryEncodeTime(7, 8, 9, 0, time));
    TDateTime early = 0;
    ASSERT_TRUE(TryEncodeDate(987, 11, 23, early));
    struct Case {
        const char* Pattern;
        char Separator;
        TDateTime Value;
        const char* Text;
    };
    const Case cases[] = {
        {"dd/mm/yyyy", '.', date, "05.03.2024"},
        {"d/m/yy", '/', date, "5/3/24"},
        {"yyyy-mm-dd", '-', date + time, "2024-03-05 07:08:09"},
        {"mm/dd/yyyy", '/', early, "11/23/0987"},
        {"d.m.yyyy", '.', date + time, "5.3.2024 07:08:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pattern);
        TLocaleSettings locale;
        locale.ShortDateFormat = c.Pattern;
        locale.DateSeparator = c.Separator;
        EXPECT_EQ(DisplayDateTime(c.Value, locale), c.Text);
    }
}

} // namespace ostrel
