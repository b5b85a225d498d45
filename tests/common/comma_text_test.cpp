#include "common/comma_text.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(CommaTextTest, SplitsTheHostsCommaText) {
    struct Case {
        const char* Text;
        std::vector<std::string> Items;
    };
    const Case kCases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A,B", {"A", "B"}},
        {" A , B ", {"A", "B"}},
        {"\"A,B\",C", {"A,B", "C"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"a b\"", {"a b"}},
        {"a b", {"a", "b"}},
        {"A,,B", {"A", "", "B"}},
        {"A,", {"A", ""}},
        {"\"open", {"open"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(SplitCommaText(c.Text), c.Items);
    }
}

TEST(CommaTextTest, QuotesWhatNeedsIt) {
    struct Case {
        std::vector<std::string> Items;
        const char* Text;
    };
    const Case kCases[] = {
        {{"0A00000012345609", "B1"}, "0A00000012345609,B1"},
        {{"A,B", "C"}, "\"A,B\",C"},
        {{"with blank"}, "\"with blank\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{""}, ""},
        {{}, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(CommaText(c.Items), c.Text);
    }
}

TEST(CommaTextTest, ReadsWhatTheStationWrites) {
    const std::vector<std::string> items = {"0900000A1B2C3D01", "with,comma", "with \"quotes\"",
                                            "with blank", "tab\there"};
    EXPECT_EQ(SplitCommaText(CommaText(items)), items);
}

} // namespace
} // namespace ostrel
