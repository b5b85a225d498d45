// The host's process parameters: Name=Value pairs joined by "|".
#include "common/process_parameters.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ProcessParametersTest, ValuesAreFoundByNameWithoutRegardToCaseAndTrimmed) {
    struct Case {
        const char* Parameters;
        const char* Name;
        std::optional<std::string> Value;
    };
    const Case cases[] = {
        {"PortID=USB0|FileName=/tmp/a b.elf", "PortID", "USB0"},
        {"PortID=USB0|FileName=/tmp/a b.elf", "filename", "/tmp/a b.elf"},
        {" portid = USB0 |FileName=x", "PortID", "USB0"},
        {"PortID= |FileName=x", "PortID", ""},
        {"FileName=a=b.bin", "FileName", "a=b.bin"},
        {"PortID=1|PortID=2", "PortID", "1"},
        {"FileName=x", "PortID", std::nullopt},
        {"PortID|FileName=x", "PortID", std::nullopt},
        {"", "PortID", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Parameters) + " / " + c.Name);
        EXPECT_EQ(ProcessParameter(c.Parameters, c.Name), c.Value);
    }
}

TEST(ProcessParametersTest, PairsAreJoinedAndReadBack) {
    std::string text = ProcessParameters({{"PortID", "USB0"}, {"Mode", ""}, {"FileName", "/a b"}});
    EXPECT_EQ(text, "PortID=USB0|Mode= |FileName=/a b");
    EXPECT_EQ(ProcessParameter(text, "Mode"), "");
    EXPECT_EQ(ProcessParameter(text, "FileName"), "/a b");
}

} // namespace
} // namespace ostrel
