// The demonstration bench (platform/fpga/demo-bench.json) loaded through
// libmorlix.so and libkorvidmanager.so: the board configuration a chain scan
// reads, the devices the demonstration portal's elements download to, and the
// test board's self test and recorded results.
#include "tests/platform/fpga/bench_test_support.h"

#include <cctype>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace ostrel::testing {
namespace {

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// "Name=Value" pairs joined by "|", by upper-cased name, values trimmed.
std::map<std::string, std::string> Pairs(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = std::min(text.find('|', start), text.size());
        std::string pair = text.substr(start, end - start);
        size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            pairs[Upper(Trimmed(pair.substr(0, equals)))] = Trimmed(pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return pairs;
}

int32_t Count(IKorvidBoard* board, char chain) {
    int32_t count = -1;
    HResult status = chain == 'b'   ? board->GetBoardChainCount(&count)
                     : chain == 'h' ? board->GetHardChainCount(&count)
                                    : board->GetSoftChainCount(&count);
    EXPECT_EQ(status, S_OK);
    return count;
}

bool HasController(IKorvidBoard* board) {
    ComPtr<IKorvidDevice> controller;
    EXPECT_TRUE(Succeeded(board->GetController(controller.Out())));
    return static_cast<bool>(controller);
}

struct TFound {
    int32_t BoardIndex = -1;
    ComPtr<IKorvidBoard> Board;
    ComPtr<IKorvidDevice> Device;
};

// The first entry of the chain named entryName (without regard to case) on a
// board with a controller, boards from index 0.
std::optional<TFound> FindOnControlledBoard(const TBenchLibraries& libraries, char chain,
                                            const std::string& entryName) {
    int32_t boards = 0;
    EXPECT_EQ(libraries.Workspace()->GetBoardCount(&boards), S_OK);
    for (int32_t b = 0; b < boards; ++b) {
        ComPtr<IKorvidBoard> board = libraries.Board(b);
        if (!board || !HasController(board.Get())) {
            continue;
        }
        for (int32_t e = 0; e < Count(board.Get(), chain); ++e) {
            ComPtr<IKorvidChainEntry> entry = ChainEntry(board, chain, e);
            if (entry &&
                Upper(Text(entry.Get(), &IKorvidChainEntry::GetEntryName)) == Upper(entryName)) {
                return TFound{b, board, ChainDevice(board, chain, e)};
            }
        }
    }
    return std::nullopt;
}

// The device code of the type the name stands for; none for an unknown name.
std::optional<int32_t> DeviceCode(const TBenchLibraries& libraries, const char* name) {
    ComPtr<IKorvidDeviceManager> manager;
    EXPECT_EQ(libraries.GetDeviceManager(manager.Out()), S_OK);
    ComPtr<IKorvidDeviceInformation> information;
    if (!manager ||
        manager->FindDeviceInformation(WideString::FromUtf8(name), information.Out()) != S_OK) {
        return std::nullopt;
    }
    int32_t code = 0;
    EXPECT_EQ(information->GetDeviceCode(&code), S_OK);
    return code;
}

class DemoBenchTest : public ::testing::Test {
protected:
    DemoBenchTest() { bench_.UseFile(OSTREL_DEMO_BENCH); }

    TTemporaryBench bench_;
    TBenchLibraries libraries_;
};

TEST_F(DemoBenchTest, ChainScanReadsTheMainBoardWithABlankPositionAndAPlugIn) {
    // The scan takes board-chain entry 0 of the first board that has one.
    ComPtr<IKorvidBoard> first = libraries_.Board(0);
    ASSERT_TRUE(first);
    ASSERT_GE(Count(first.Get(), 'b'), 1);
    ComPtr<IKorvidDevice> device = ChainDevice(first, 'b', 0);
    ASSERT_TRUE(device);
    WideString text;
    ASSERT_EQ(device->GetParameterText(u"QuendleConfiguration", &text), S_OK);
    std::map<std::string, std::string> pairs = Pairs(text.ToUtf8());

    // The main board is the registered demonstration board in the open batch
    // AB-0000012 (hexadecimal C); the plug-in is unregistered, in the open
    // batch AB-0000021 (hexadecimal 15).
    struct Case {
        const char* Key;
        const char* Value;
    };
    const Case cases[] = {
        {"UniqueId_QL", "0900000A1B2C3D01"},
        {"ClassId_QL", "QB-KX2"},
        {"BatchId_QL", "C"},
        {"VendorId_QL", "1"},
        {"PlugInCount", "2"},
        {"PlugIn0", "Blank"},
        {"PlugIn1", "IO8"},
        {"UniqueId_IO8", "0E000000001A0801"},
        {"ClassId_IO8", "DB-IO8"},
        {"BatchId_IO8", "15"},
        {"VendorId_IO8", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        auto found = pairs.find(Upper(c.Key));
        ASSERT_NE(found, pairs.end());
        EXPECT_EQ(found->second, c.Value);
    }
    EXPECT_EQ(pairs.size(), std::size(cases)) << text.ToUtf8();
}

TEST_F(DemoBenchTest, EveryDownloadDeviceIsOnABoardWithAControllerAndTakesItsFile) {
    std::string file = bench_.WriteFile("image.bin", "demo image").string();
    // Name: the name the bench gives the entry; AskedAs: the designator the
    // demonstration element names. The hard-chain device is found from the
    // second board on and carries another designator of the element's device
    // type, so the station aligns it before downloading.
    struct Case {
        char Chain;
        const char* Name;
        const char* AskedAs;
        int32_t FirstBoard;
        const char* Port;
    };
    const Case cases[] = {
        {'b', "KX2", "KX2", 0, "USB0"},
        {'s', "MCU", "MCU", 0, "USB0"},
        {'h', "U7", "CPLD", 1, "USB1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.AskedAs);
        std::optional<TFound> found = FindOnControlledBoard(libraries_, c.Chain, c.Name);
        ASSERT_TRUE(found);
        ASSERT_TRUE(found->Device);
        EXPECT_GE(found->BoardIndex, c.FirstBoard);
        EXPECT_EQ(Text(found->Board.Get(), &IKorvidBoard::GetPortID), c.Port);
        std::optional<int32_t> code = DeviceCode(libraries_, c.Name);
        ASSERT_TRUE(code);
        EXPECT_EQ(DeviceCode(libraries_, c.AskedAs), code);

        size_t before = bench_.Journal().size();
        if (c.Chain == 's') {
            ComPtr<IKorvidMemory> memory;
            ASSERT_EQ(found->Device->GetMemoryAccess(memory.Out()), S_OK);
            ASSERT_TRUE(memory);
            std::vector<uint32_t> cells = Cells("monitor");
            EXPECT_EQ(memory->WriteMemory(cells.data(), 0, static_cast<uint32_t>(cells.size())),
                      S_OK);
            EXPECT_EQ(found->Device->ResetDevice(), S_OK);
            EXPECT_EQ(found->Device->StartDevice(), S_OK);
        } else {
            bool programmed = false;
            EXPECT_EQ(
                found->Device->ProgramFile(u"", WideString::FromUtf8(file), u"Flash", &programmed),
                S_OK);
            EXPECT_TRUE(programmed) << "the first attempt programs the device";
        }
        std::vector<nlohmann::json> journal = bench_.Journal();
        ASSERT_GT(journal.size(), before);
        EXPECT_EQ(journal[before]["board"], c.Port);
    }
}

TEST_F(DemoBenchTest, DevicesOfOneChainAreOfDifferentKnownTypes) {
    // Looking for a device, the station renames another device of the same
    // type on that chain, on any board, to the designator it wants; two
    // devices of one type on a chain would be taken for each other.
    int32_t boards = 0;
    ASSERT_EQ(libraries_.Workspace()->GetBoardCount(&boards), S_OK);
    for (char chain : {'b', 'h', 's'}) {
        std::map<int32_t, std::string> typeOwners;
        for (int32_t b = 0; b < boards; ++b) {
            ComPtr<IKorvidBoard> board = libraries_.Board(b);
            ASSERT_TRUE(board);
            for (int32_t e = 0; e < Count(board.Get(), chain); ++e) {
                ComPtr<IKorvidDevice> device;
                ComPtr<IKorvidChainEntry> entry = ChainEntry(board, chain, e);
                if (!entry || entry->GetDevice(device.Out()) != S_OK) {
                    continue;
                }
                std::string designator = Text(device.Get(), &IKorvidDevice::GetDesignator);
                SCOPED_TRACE(std::string(1, chain) + " " + designator);
                std::optional<int32_t> code = DeviceCode(libraries_, designator.c_str());
                ASSERT_TRUE(code);
                auto [owner, added] = typeOwners.emplace(*code, designator);
                EXPECT_TRUE(added) << "same type as " << owner->second;
            }
        }
    }
}

TEST_F(DemoBenchTest, TestBoardStartsItsSelfTestAndReportsOnePassAndOneFailure) {
    std::optional<TFound> found = FindOnControlledBoard(libraries_, 'b', "BIST");
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->Device);
    EXPECT_GE(found->BoardIndex, 1) << "board 0 is the one the chain scan reads";
    bool started = false;
    EXPECT_EQ(found->Device->InitiateTest(&started), S_OK);
    EXPECT_TRUE(started);

    // The demonstration's RecordTestResults elements ask for tests 1 and 2.
    struct Case {
        int32_t Identifier;
        int32_t Result;
    };
    const Case cases[] = {{1, 1}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Identifier);
        int32_t result = -1;
        EXPECT_EQ(found->Device->ReadTestResult(c.Identifier, &result), S_OK);
        EXPECT_EQ(result, c.Result);
    }
}

} // namespace
} // namespace ostrel::testing
