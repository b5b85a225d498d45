#include "platform/portal/protocol/xml_depth.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(XmlDepthTest, CountsElementNestingOnly) {
    struct Case {
        const char* Text;
        int Depth;
    };
    const Case kCases[] = {
        {"", 0},
        {"<a />", 1},
        {"<a><b>text</b><c/></a>", 2},
        {"<a><b><c></c></b></a>", 3},
        {"<a><!-- <b><c><d> --></a>", 1},
        {"<a><![CDATA[<b><c>]]></a>", 1},
        {"<?xml version=\"1.0\"?><a x=\"<b>\"></a>", 1},
        {"<a></a><b><c/></b>", 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(XmlNestingDepth(c.Text, 100), c.Depth);
    }
}

TEST(XmlDepthTest, StopsOnceTheLimitIsPassed) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    EXPECT_EQ(XmlNestingDepth(deep, 16), 17);
}

} // namespace
} // namespace ostrel
