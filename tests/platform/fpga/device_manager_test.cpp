// libkorvidmanager.so: device information found by type name or designator,
// without regard to case, from the bench file as it is at each call.
#include "platform/fpga/bench_setting.h"
#include "tests/platform/fpga/bench_test_support.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace ostrel::testing {
namespace {

ComPtr<IKorvidDeviceManager> Manager(const TBenchLibraries& libraries) {
    ComPtr<IKorvidDeviceManager> manager;
    EXPECT_EQ(libraries.GetDeviceManager(manager.Out()), S_OK);
    EXPECT_TRUE(manager);
    return manager;
}

// The code of the device type the name stands for; -1 for none.
int32_t CodeOf(const ComPtr<IKorvidDeviceManager>& manager, const char16_t* name) {
    IKorvidDeviceInformation* found = reinterpret_cast<IKorvidDeviceInformation*>(1);
    HResult status = manager->FindDeviceInformation(name, &found);
    ComPtr<IKorvidDeviceInformation> information = ComPtr<IKorvidDeviceInformation>::Attach(found);
    EXPECT_EQ(status, information ? S_OK : S_FALSE);
    int32_t code = -1;
    if (information) {
        EXPECT_EQ(information->GetDeviceCode(&code), S_OK);
    }
    return code;
}

TEST(DeviceManagerTest, TypesAreFoundByTheirNameOrDesignatorsWithoutRegardToCase) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ComPtr<IKorvidDeviceManager> manager = Manager(libraries);
    ASSERT_TRUE(manager);
    struct Case {
        const char16_t* Name;
        int32_t Code;
        const char* TypeName;
    };
    const Case cases[] = {
        {u"XC3S1500", 101, "XC3S1500"}, {u"xc3s1500", 101, "XC3S1500"},
        {u"FPGA_Q", 101, "XC3S1500"},   {u"fpga_x", 101, "XC3S1500"},
        {u"CPU", 201, "TSK3000"},       {u"LCMXO", 301, "LCMXO"},
        {u"CPLD", -1, nullptr},         {u"", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideString(c.Name).ToUtf8());
        EXPECT_EQ(CodeOf(manager, c.Name), c.Code);
        ComPtr<IKorvidDeviceInformation> information;
        manager->FindDeviceInformation(c.Name, information.Out());
        if (c.TypeName) {
            ASSERT_TRUE(information);
            EXPECT_EQ(Text(information.Get(), &IKorvidDeviceInformation::GetDeviceName),
                      c.TypeName);
            EXPECT_EQ(information->GetDeviceCode(nullptr), E_POINTER);
        }
    }
    EXPECT_EQ(manager->FindDeviceInformation(u"CPU", nullptr), E_POINTER);
}

TEST(DeviceManagerTest, EachManagerReadsTheBenchAsItIsThen) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ComPtr<IKorvidDeviceManager> before = Manager(libraries);
    bench.UseFixture("one-board.json");
    ComPtr<IKorvidDeviceManager> after = Manager(libraries);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(CodeOf(before, u"CPU"), 201);
    EXPECT_EQ(CodeOf(after, u"CPU"), -1);

    bench.UseFixture("broken.json");
    IKorvidDeviceManager* manager = reinterpret_cast<IKorvidDeviceManager*>(1);
    EXPECT_EQ(libraries.GetDeviceManager(&manager), E_FAIL);
    EXPECT_EQ(manager, nullptr);
    unsetenv(bench::kBenchVariable);
    EXPECT_EQ(libraries.GetDeviceManager(&manager), E_FAIL);
    EXPECT_EQ(libraries.GetDeviceManager(nullptr), E_POINTER);
}

} // namespace
} // namespace ostrel::testing
