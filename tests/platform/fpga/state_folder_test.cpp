// The state folder: copies kept by content, the journal's lines, memory
// replayed from the journal, and the journal's lines for a person.
#include "platform/fpga/bench_error.h"
#include "platform/fpga/blob_store.h"
#include "platform/fpga/device_memory.h"
#include "platform/fpga/journal.h"
#include "platform/fpga/journal_text.h"
#include "tests/platform/fpga/bench_test_support.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ostrel::bench {
namespace {

using testing::Cells;
using testing::TTemporaryBench;

constexpr const char* kAbcSha256 =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(StateFolderTest, BlobsAreKeptUnderTheirSha256AndOnlyShaNamesAreRead) {
    TTemporaryBench bench;
    TBlobStore blobs(bench.StateFolder());
    EXPECT_EQ(blobs.Store(Bytes("abc")), kAbcSha256);
    EXPECT_EQ(blobs.Store(Bytes("abc")), kAbcSha256);
    EXPECT_EQ(bench.StateFiles(), std::vector<std::string>{std::string("blobs/") + kAbcSha256});
    EXPECT_EQ(blobs.Read(kAbcSha256), (std::vector<uint8_t>{'a', 'b', 'c'}));

    // A journal line could name anything; only a SHA-256 becomes a path.
    for (const char* name :
         {"../journal.jsonl", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
          "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(blobs.Read(name), EBenchError);
    }
}

TEST(StateFolderTest, JournalKeepsOneObjectPerLineAndNamesABrokenLine) {
    TTemporaryBench bench;
    TJournal journal(bench.StateFolder());
    EXPECT_TRUE(journal.ReadAll().empty());
    journal.Append({{"event", "reset"}});
    journal.Append({{"event", "start"}, {"name", "a|b\nc"}});
    std::vector<nlohmann::json> records = journal.ReadAll();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["event"], "reset");
    EXPECT_EQ(records[1]["name"], "a|b\nc");
    EXPECT_EQ(records[1]["time"].get<std::string>().size(), 20u);

    std::ofstream(journal.File(), std::ios::app) << "{\"event\":\n";
    try {
        journal.ReadAll();
        ADD_FAILURE() << "accepted";
    } catch (const EBenchError& e) {
        EXPECT_EQ(std::string(e.what()), journal.File().string() + " line 3: not a JSON object");
    }
}

TEST(StateFolderTest, MemoryIsReplayedInOrderForItsDeviceOnly) {
    TTemporaryBench bench;
    TBlobStore blobs(bench.StateFolder());
    TDeviceKey cpu{"USB0", "soft", "cpu"};
    TDeviceKey other{"USB1", "soft", "cpu"};
    auto write = [&](const TDeviceKey& key, uint64_t address, std::string_view bytes) {
        nlohmann::json record = DeviceRecord(key, "CPU", "memory");
        record["address"] = AddressText(address);
        record["size"] = bytes.size();
        record["sha256"] = blobs.Store(Bytes(bytes));
        return record;
    };
    std::vector<nlohmann::json> records = {write(cpu, 0x1000, "ABCD"), write(other, 0x1000, "wxyz"),
                                           write(cpu, 0x1002, "ef"),
                                           DeviceRecord(cpu, "CPU", "reset")};

    std::vector<uint32_t> cells(6, 0xEE);
    ReplayMemory(records, blobs, cpu, 0xFFF, cells);
    EXPECT_EQ(cells, (std::vector<uint32_t>{0, 'A', 'B', 'e', 'f', 0}));

    std::vector<uint32_t> top(2, 0xEE);
    records.push_back(write(cpu, UINT64_MAX - 1, "yz"));
    ReplayMemory(records, blobs, cpu, UINT64_MAX - 1, top);
    EXPECT_EQ(top, Cells("yz"));

    records.push_back(write(cpu, 0, "q"));
    records.back()["address"] = "1000";
    EXPECT_THROW(ReplayMemory(records, blobs, cpu, 0, cells), EBenchError);
}

TEST(StateFolderTest, RecordsReadAsOneLineEach) {
    const std::pair<nlohmann::json, std::string> cases[] = {
        {{{"event", "program"},
          {"name", "cpld.bin"},
          {"size", 4},
          {"sha256", "9f86"},
          {"address", "0x0"},
          {"location", "InternalFlash"},
          {"programmed", true}},
         "program cpld.bin, 4 bytes, sha256 9f86, address \"0x0\", location \"InternalFlash\": "
         "programmed"},
        {{{"event", "firmware"},
          {"name", "cpu.elf"},
          {"size", 9},
          {"sha256", "ab"},
          {"address", ""},
          {"programmed", false}},
         "firmware cpu.elf, 9 bytes, sha256 ab, address \"\": refused"},
        {{{"event", "program"},
          {"name", "gone.hex"},
          {"error", "cannot read the file"},
          {"programmed", false}},
         "program gone.hex: cannot read the file"},
        {{{"event", "memory"}, {"size", 16}, {"address", "0x0000000000001000"}, {"sha256", "cd"}},
         "memory 16 bytes at 0x0000000000001000, sha256 cd"},
        {{{"event", "reset"}}, "reset"},
        {{{"event", "initiate-test"}, {"started", false}}, "self test not started"},
        {{{"event", "read-test-result"}, {"test", 8}, {"result", 2}}, "test 8 result 2"},
        {{{"event", "erase"}},
         "{\"board\":\"USB0\",\"designator\":\"U1\",\"event\":\"erase\","
         "\"place\":\"hard\",\"time\":\"T\"}"},
    };
    for (const auto& [fields, text] : cases) {
        SCOPED_TRACE(text);
        nlohmann::json record = {
            {"time", "T"}, {"board", "USB0"}, {"place", "hard"}, {"designator", "U1"}};
        record.update(fields);
        EXPECT_EQ(JournalText(record), "T USB0 hard U1: " + text);
    }
}

} // namespace
} // namespace ostrel::bench
