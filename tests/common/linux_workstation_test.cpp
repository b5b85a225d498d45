// The Linux workstation identity: adapter addresses from a /sys/class/net-like
// folder, volume serials from file-system UUIDs, and account domains.
#include "common/services/linux_workstation.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class NetClassFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ostrel-net-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Adapter(const std::string& name, const std::string& address) {
        fs::create_directories(dir_ / name);
        std::ofstream(dir_ / name / "address") << address << "\n";
    }
    fs::path dir_;
};

TEST_F(NetClassFixture, AddressesAreUpperCaseSortedUniqueAndSkipZeroAndOddOnes) {
    Adapter("lo", "00:00:00:00:00:00");
    Adapter("wlan0", "aa:bb:cc:dd:ee:0f");
    Adapter("eth0", "00:1a:2b:3c:4d:5e");
    Adapter("bond0", "00:1a:2b:3c:4d:5e");
    Adapter("ib0", "80:00:00:48:fe:80:00:00:00:00:00:00");
    fs::create_directories(dir_ / "noaddress");
    TLinuxWorkstation workstation(dir_.string());
    EXPECT_EQ(workstation.MacAddresses(), "00-1A-2B-3C-4D-5E,AA-BB-CC-DD-EE-0F");
}

TEST_F(NetClassFixture, NoAdaptersGiveEmptyText) {
    TLinuxWorkstation workstation((dir_ / "missing").string());
    EXPECT_EQ(workstation.MacAddresses(), "");
}

TEST(LinuxWorkstationTest, VolumeSerialFromUuids) {
    struct Case {
        const char* Uuid;
        const char* Serial;
    };
    const Case kCases[] = {{"1a2b-3c4d", "1A2B-3C4D"},
                           {"0f8e6a52-3b1c-4d2e-9f00-112233445566", "0F8E-6A52"},
                           {"12ab", ""}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Uuid);
        EXPECT_EQ(VolumeSerialFromUuid(c.Uuid), c.Serial);
    }
}

TEST(LinuxWorkstationTest, DomainOfAccountNames) {
    EXPECT_EQ(DomainOfAccount("alice@factory.example"), "factory.example");
    EXPECT_EQ(DomainOfAccount("FACTORY\\alice"), "FACTORY");
    EXPECT_EQ(DomainOfAccount("alice"), "");
}

TEST(LinuxWorkstationTest, RealIdentityHasHostUserAndSerialForm) {
    TLinuxWorkstation workstation;
    TWorkstationIdentity identity = workstation.Identity();
    EXPECT_FALSE(identity.ComputerName.empty());
    EXPECT_FALSE(identity.UserName.empty());
    ASSERT_EQ(identity.VolumeSerial.size(), 9u);
    EXPECT_EQ(identity.VolumeSerial[4], '-');
}

} // namespace
} // namespace ostrel
