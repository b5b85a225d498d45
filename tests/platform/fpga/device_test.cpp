// The devices of libmorlix.so's workspace: programming with the bench's
// behaviours, self tests and recorded results, memory, reset and start, and
// what the journal and the state folder keep of it.
#include "tests/platform/fpga/bench_test_support.h"

#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

using namespace std::string_view_literals;

// sha256sum of "cpld bits\n".
constexpr const char* kCpldSha256 =
    "e41ec085f468e55d330ffe309a2c90c9849c2e66f5e2786d41249a06cf2f0af6";

bool Program(IKorvidDevice* device, const std::string& path, const char16_t* address = u"",
             const char16_t* location = u"") {
    bool programmed = true;
    EXPECT_EQ(device->ProgramFile(address, WideString::FromUtf8(path), location, &programmed),
              S_OK);
    return programmed;
}

class DeviceTest : public ::testing::Test {
protected:
    TTemporaryBench bench_;
    TBenchLibraries libraries_;
};

TEST_F(DeviceTest, ProgrammingFollowsEachDevicesBehaviourAndIsJournaled) {
    std::string file = bench_.WriteFile("cpld.bin", "cpld bits\n").string();
    struct Case {
        int32_t Board;
        char Chain;
        const char* Designator;
        std::vector<bool> Attempts;
    };
    const Case cases[] = {
        {0, 'b', "FPGA_Q", {true, true}},
        {0, 'h', "CPLD", {false, false, true}},
        {1, 'b', "FPGA_X", {false, false, false, false, false}},
    };
    size_t records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Designator);
        ComPtr<IKorvidDevice> device = ChainDevice(libraries_.Board(c.Board), c.Chain, 0);
        ASSERT_TRUE(device);
        for (bool expected : c.Attempts) {
            EXPECT_EQ(Program(device.Get(), file, u"0x0", u"InternalFlash"), expected);
            std::vector<nlohmann::json> journal = bench_.Journal();
            ASSERT_EQ(journal.size(), ++records);
            const nlohmann::json& record = journal.back();
            EXPECT_EQ(record["event"], "program");
            EXPECT_EQ(record["board"], c.Board == 0 ? "USB0" : "USB1");
            EXPECT_EQ(record["designator"], c.Designator);
            EXPECT_EQ(record["path"], file);
            EXPECT_EQ(record["name"], "cpld.bin");
            EXPECT_EQ(record["size"], 10);
            EXPECT_EQ(record["sha256"], kCpldSha256);
            EXPECT_EQ(record["address"], "0x0");
            EXPECT_EQ(record["location"], "InternalFlash");
            EXPECT_EQ(record["programmed"], expected);
        }
    }
    // Only what a device took is kept.
    EXPECT_EQ(bench_.StateFiles(),
              (std::vector<std::string>{std::string("blobs/") + kCpldSha256, "journal.jsonl"}));
    bool programmed = true;
    ComPtr<IKorvidDevice> fpga = ChainDevice(libraries_.Board(0), 'b', 0);
    EXPECT_EQ(fpga->ProgramFile(u"", u"x", u"", nullptr), E_POINTER);
    EXPECT_EQ(fpga->ProgramFile(u"", WideString::FromUtf8(file), u"", &programmed), S_OK);
}

TEST_F(DeviceTest, AFileThatCannotBeReadIsNoAttempt) {
    ComPtr<IKorvidDevice> cpld = ChainDevice(libraries_.Board(0), 'h', 0);
    ASSERT_TRUE(cpld);
    std::string missing = (bench_.Folder() / "missing.hex").string();
    for (const std::string& path : {missing, bench_.Folder().string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Program(cpld.Get(), path));
        nlohmann::json record = bench_.Journal().back();
        EXPECT_EQ(record["programmed"], false);
        EXPECT_EQ(record["error"], "cannot read the file");
        EXPECT_FALSE(record.contains("sha256"));
    }
    // The device still fails its first two real attempts.
    std::string file = bench_.WriteFile("cpld.hex", ":00000001FF\n").string();
    EXPECT_FALSE(Program(cpld.Get(), file));
    EXPECT_FALSE(Program(cpld.Get(), file));
    EXPECT_TRUE(Program(cpld.Get(), file));
}

TEST_F(DeviceTest, AttemptsAreCountedAcrossScans) {
    std::string file = bench_.WriteFile("cpld.bin", "cpld bits\n").string();
    ComPtr<IKorvidChainScanner> scanner = libraries_.Scanner();
    ASSERT_TRUE(scanner);
    std::vector<bool> results;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ComPtr<IKorvidDevice> cpld = ChainDevice(libraries_.Board(0), 'h', 0);
        ASSERT_TRUE(cpld);
        results.push_back(Program(cpld.Get(), file));
        EXPECT_EQ(scanner->SetScanning(false), S_OK);
        EXPECT_EQ(scanner->SetScanning(true), S_OK);
    }
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
}

TEST_F(DeviceTest, SelfTestsAndRecordedResultsAreTheBenchsAndJournaled) {
    struct Case {
        int32_t Board;
        int32_t Test;
        bool Started;
        int32_t Result;
    };
    const Case cases[] = {{0, 7, true, 1}, {0, 8, true, 2}, {0, 9, true, 0}, {1, 7, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "board " << c.Board << " test " << c.Test);
        ComPtr<IKorvidDevice> device = ChainDevice(libraries_.Board(c.Board), 'b', 0);
        ASSERT_TRUE(device);
        bool started = !c.Started;
        EXPECT_EQ(device->InitiateTest(&started), S_OK);
        EXPECT_EQ(started, c.Started);
        int32_t result = -1;
        EXPECT_EQ(device->ReadTestResult(c.Test, &result), S_OK);
        EXPECT_EQ(result, c.Result);

        std::vector<nlohmann::json> journal = bench_.Journal();
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[journal.size() - 2]["event"], "initiate-test");
        EXPECT_EQ(journal[journal.size() - 2]["started"], c.Started);
        EXPECT_EQ(journal.back()["event"], "read-test-result");
        EXPECT_EQ(journal.back()["test"], c.Test);
        EXPECT_EQ(journal.back()["result"], c.Result);
    }
    ComPtr<IKorvidDevice> device = ChainDevice(libraries_.Board(0), 'b', 0);
    EXPECT_EQ(device->InitiateTest(nullptr), E_POINTER);
    EXPECT_EQ(device->ReadTestResult(7, nullptr), E_POINTER);
}

TEST_F(DeviceTest, MemoryHoldsWhatWasWrittenAndResetAndStartFollowInTheJournal) {
    ComPtr<IKorvidDevice> cpu = ChainDevice(libraries_.Board(0), 's', 0);
    ASSERT_TRUE(cpu);
    ComPtr<IKorvidMemory> memory;
    ASSERT_EQ(cpu->GetMemoryAccess(memory.Out()), S_OK);
    ASSERT_TRUE(memory);

    std::vector<uint32_t> text = Cells("\x3c\x1c\x80\x00\x27\x9c\x7f\xf0"sv);
    ASSERT_EQ(memory->WriteMemory(text.data(), 0x80000000, static_cast<uint32_t>(text.size())),
              S_OK);
    std::vector<uint32_t> patch = Cells("\xAA\xBB");
    ASSERT_EQ(memory->WriteMemory(patch.data(), 0x80000006, 2), S_OK);
    EXPECT_EQ(cpu->ResetDevice(), S_OK);
    EXPECT_EQ(cpu->StartDevice(), S_OK);

    std::vector<uint32_t> read(12, 0xEE);
    ASSERT_EQ(memory->ReadMemory(read.data(), 0x7FFFFFFE, 12), S_OK);
    EXPECT_EQ(read,
              (std::vector<uint32_t>{0, 0, 0x3c, 0x1c, 0x80, 0x00, 0x27, 0x9c, 0xAA, 0xBB, 0, 0}));

    std::vector<nlohmann::json> journal = bench_.Journal();
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0]["event"], "memory");
    EXPECT_EQ(journal[0]["place"], "soft");
    EXPECT_EQ(journal[0]["device"], "cpu-main");
    EXPECT_EQ(journal[0]["designator"], "CPU");
    EXPECT_EQ(journal[0]["address"], "0x0000000080000000");
    EXPECT_EQ(journal[0]["size"], 8);
    EXPECT_EQ(journal[2]["event"], "reset");
    EXPECT_EQ(journal[3]["event"], "start");

    // The memory outlives the workspace: another bench file over the same
    // state folder is another workspace with the same devices.
    std::filesystem::copy_file(bench_.BenchFile(), bench_.Folder() / "copy.json");
    setenv("OSTREL_BENCH", (bench_.Folder() / "copy.json").c_str(), 1);
    ComPtr<IKorvidDevice> again = ChainDevice(libraries_.Board(0), 's', 0);
    ASSERT_TRUE(again);
    EXPECT_NE(again, cpu);
    ComPtr<IKorvidMemory> reread;
    ASSERT_EQ(again->GetMemoryAccess(reread.Out()), S_OK);
    std::vector<uint32_t> kept(8);
    ASSERT_EQ(reread->ReadMemory(kept.data(), 0x80000000, 8), S_OK);
    EXPECT_EQ(kept, Cells("\x3c\x1c\x80\x00\x27\x9c\xAA\xBB"sv));
}

TEST_F(DeviceTest, MemoryRefusesCellsAboveAByteAndRangesPastTheEnd) {
    ComPtr<IKorvidDevice> cpu = ChainDevice(libraries_.Board(0), 's', 0);
    ComPtr<IKorvidMemory> memory;
    ASSERT_EQ(cpu->GetMemoryAccess(memory.Out()), S_OK);
    std::vector<uint32_t> cells = {0x12, 0x100};
    struct Case {
        const char* Name;
        const uint32_t* Buffer;
        uint64_t Address;
        uint32_t Count;
        HResult Status;
    };
    const Case cases[] = {
        {"cell above a byte", cells.data(), 0, 2, E_INVALIDARG},
        {"past the end", cells.data(), UINT64_MAX, 2, E_INVALIDARG},
        {"no buffer", nullptr, 0, 1, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(memory->WriteMemory(c.Buffer, c.Address, c.Count), c.Status);
        std::vector<uint32_t> read(2);
        EXPECT_EQ(memory->ReadMemory(c.Buffer ? read.data() : nullptr, c.Address, c.Count),
                  c.Buffer && c.Address == 0 ? S_OK : c.Status);
    }
    EXPECT_TRUE(bench_.Journal().empty());
    EXPECT_EQ(memory->WriteMemory(cells.data(), UINT64_MAX, 1), S_OK);
    EXPECT_EQ(bench_.Journal().back()["address"], "0xffffffffffffffff");
    EXPECT_EQ(cpu->GetMemoryAccess(nullptr), E_POINTER);
}

TEST_F(DeviceTest, NothingIsWrittenOutsideTheStateFolderWhateverTheFileIsCalled) {
    std::filesystem::create_directories(bench_.Folder() / "deep" / "er");
    std::string sneaky = bench_.WriteFile("deep/er/..%2F..%2Fjournal.jsonl", "bits").string();
    std::string dotted = (bench_.Folder() / "deep" / "er" / ".." / ".." / "cpld.bin").string();
    bench_.WriteFile("cpld.bin", "cpld bits\n");
    ComPtr<IKorvidDevice> fpga = ChainDevice(libraries_.Board(0), 'b', 0);
    ASSERT_TRUE(fpga);
    EXPECT_TRUE(Program(fpga.Get(), sneaky));
    EXPECT_TRUE(Program(fpga.Get(), dotted));
    EXPECT_EQ(bench_.Journal().back()["path"], dotted);
    std::vector<std::string> files = bench_.StateFiles();
    ASSERT_EQ(files.size(), 3u);
    for (const std::string& file : files) {
        EXPECT_TRUE(file == "journal.jsonl" || (file.rfind("blobs/", 0) == 0 && file.size() == 70))
            << file;
    }
}

} // namespace
} // namespace ostrel::testing
