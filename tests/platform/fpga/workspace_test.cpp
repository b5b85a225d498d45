// libmorlix.so's workspace, loaded as the host and the plug-in load it: the
// boards, chains, entries and devices of the bench file, the statuses at the
// edges, and scans that read the bench anew while designators stay.
#include "platform/fpga/bench_setting.h"
#include "tests/platform/fpga/bench_test_support.h"

#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace ostrel::testing {
namespace {

int32_t Count(IKorvidBoard* board, HResult (IKorvidBoard::*getter)(int32_t*)) {
    int32_t count = -1;
    EXPECT_EQ((board->*getter)(&count), S_OK);
    return count;
}

int32_t BoardCount(const ComPtr<IKorvidWorkbench>& workbench) {
    int32_t count = -1;
    EXPECT_EQ(workbench->GetBoardCount(&count), S_OK);
    return count;
}

TEST(WorkspaceTest, PlugInFindsTheLoadedLibraryAndTheSameWorkspaceEveryTime) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    // The plug-in never loads the library itself: it takes the one the host
    // loaded for the server "Morlix".
    void* loaded = dlopen(kMorlixLibraryName, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    auto getWorkspace =
        reinterpret_cast<TGetKorvidWorkspace>(dlsym(loaded, kGetKorvidWorkspaceName));
    dlclose(loaded);
    ASSERT_EQ(getWorkspace, libraries.GetKorvidWorkspace);

    IKorvidWorkbench* stale = reinterpret_cast<IKorvidWorkbench*>(1);
    ASSERT_EQ(getWorkspace(&stale), S_OK);
    ComPtr<IKorvidWorkbench> first = ComPtr<IKorvidWorkbench>::Attach(stale);
    EXPECT_EQ(libraries.Workspace(), first);
    EXPECT_EQ(first.As<IKorvidWorkbench>(), first);
    EXPECT_FALSE(first.As<IKorvidBoard>());
    EXPECT_EQ(getWorkspace(nullptr), E_POINTER);
}

TEST(WorkspaceTest, BoardsChainsEntriesAndDevicesAreTheBenchFiles) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ASSERT_EQ(BoardCount(libraries.Workspace()), 2);

    ComPtr<IKorvidBoard> main = libraries.Board(0);
    ASSERT_TRUE(main);
    EXPECT_EQ(Text(main.Get(), &IKorvidBoard::GetPortID), "USB0");
    ComPtr<IKorvidDevice> controller;
    EXPECT_EQ(main->GetController(controller.Out()), S_OK);
    ASSERT_TRUE(controller);
    EXPECT_EQ(Text(controller.Get(), &IKorvidDevice::GetDesignator), "NB3000");
    EXPECT_EQ(Count(main.Get(), &IKorvidBoard::GetBoardChainCount), 1);
    EXPECT_EQ(Count(main.Get(), &IKorvidBoard::GetHardChainCount), 2);
    EXPECT_EQ(Count(main.Get(), &IKorvidBoard::GetSoftChainCount), 1);

    struct Case {
        char Chain;
        int32_t Index;
        const char* EntryName;
        const char* Designator; // nullptr: no device
    };
    const Case cases[] = {
        {'b', 0, "FPGA_Q", "FPGA_Q"},
        {'h', 0, "CPLD", "CPLD"},
        {'h', 1, "EMPTY SLOT", nullptr},
        {'s', 0, "Processor", "CPU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.EntryName);
        ComPtr<IKorvidChainEntry> entry = ChainEntry(main, c.Chain, c.Index);
        ASSERT_TRUE(entry);
        EXPECT_EQ(Text(entry.Get(), &IKorvidChainEntry::GetEntryName), c.EntryName);
        IKorvidDevice* device = reinterpret_cast<IKorvidDevice*>(1);
        EXPECT_EQ(entry->GetDevice(&device), c.Designator ? S_OK : S_FALSE);
        ComPtr<IKorvidDevice> held = ComPtr<IKorvidDevice>::Attach(device);
        ASSERT_EQ(static_cast<bool>(held), c.Designator != nullptr);
        if (held) {
            EXPECT_EQ(Text(held.Get(), &IKorvidDevice::GetDesignator), c.Designator);
        }
    }

    ComPtr<IKorvidBoard> second = libraries.Board(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(Text(second.Get(), &IKorvidBoard::GetPortID), "USB1");
    IKorvidDevice* none = reinterpret_cast<IKorvidDevice*>(1);
    EXPECT_EQ(second->GetController(&none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(Count(second.Get(), &IKorvidBoard::GetHardChainCount), 0);
}

TEST(WorkspaceTest, ParameterTextsAreFoundByNameWithoutRegardToCase) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ComPtr<IKorvidDevice> fpga = ChainDevice(libraries.Board(0), 'b', 0);
    ASSERT_TRUE(fpga);
    struct Case {
        const char16_t* Name;
        HResult Status;
        const char* Text;
    };
    const Case cases[] = {
        {u"QuendleConfiguration", S_OK,
         "UniqueId_QL=0123456789ABCDEF|ClassId_QL=RT22.07|BatchId_QL=1|VendorId_QL=1|"
         "PlugInCount=3|PlugIn0=P0|PlugIn1=Blank|PlugIn2=P2|UniqueId_P0=1111|ClassId_P0=HC40.06|"
         "BatchId_P0=12|VendorId_P0=1|UniqueId_P2=2222|ClassId_P2=HC41.06|BatchId_P2=1G|"
         "VendorId_P2=1"},
        {u"REVISION", S_OK, "B"},
        {u"SerialNumber", S_FALSE, ""},
        {u"", S_FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideString(c.Name).ToUtf8());
        WideString text = u"stale";
        EXPECT_EQ(fpga->GetParameterText(c.Name, &text), c.Status);
        EXPECT_EQ(text.ToUtf8(), c.Text);
    }
    EXPECT_EQ(fpga->GetParameterText(u"Revision", nullptr), E_POINTER);
}

TEST(WorkspaceTest, IndexesOutsideTheListAndMissingOutParametersAreRefused) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ComPtr<IKorvidWorkbench> workbench = libraries.Workspace();
    ComPtr<IKorvidBoard> main = libraries.Board(0);
    ASSERT_TRUE(main);
    for (int32_t index : {-1, 2}) {
        SCOPED_TRACE(index);
        IKorvidBoard* board = reinterpret_cast<IKorvidBoard*>(1);
        EXPECT_EQ(workbench->GetBoard(index, &board), E_INVALIDARG);
        EXPECT_EQ(board, nullptr);
    }
    using TGetEntry = HResult (IKorvidBoard::*)(int32_t, IKorvidChainEntry**);
    const std::pair<TGetEntry, int32_t> ends[] = {{&IKorvidBoard::GetBoardChainEntry, 1},
                                                  {&IKorvidBoard::GetHardChainEntry, 2},
                                                  {&IKorvidBoard::GetSoftChainEntry, 1}};
    for (const auto& [getEntry, end] : ends) {
        SCOPED_TRACE(end);
        for (int32_t index : {-1, end}) {
            IKorvidChainEntry* entry = reinterpret_cast<IKorvidChainEntry*>(1);
            EXPECT_EQ((main.Get()->*getEntry)(index, &entry), E_INVALIDARG);
            EXPECT_EQ(entry, nullptr);
        }
        EXPECT_EQ((main.Get()->*getEntry)(0, nullptr), E_POINTER);
    }
    EXPECT_EQ(workbench->GetBoardCount(nullptr), E_POINTER);
    EXPECT_EQ(main->GetBoardChainCount(nullptr), E_POINTER);
    EXPECT_EQ(main->GetPortID(nullptr), E_POINTER);
    EXPECT_EQ(workbench->GetChainScanner(nullptr), E_POINTER);
}

TEST(WorkspaceTest, WithoutAReadableBenchThereIsNoWorkspace) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
    };
    const Case cases[] = {
        {"no setting", [] { unsetenv(bench::kBenchVariable); }},
        {"missing file",
         [&] { setenv(bench::kBenchVariable, (bench.Folder() / "none.json").c_str(), 1); }},
        {"broken file",
         [&] {
             bench.UseFixture("broken.json");
             setenv(bench::kBenchVariable, bench.BenchFile().c_str(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Arrange();
        IKorvidWorkbench* workbench = reinterpret_cast<IKorvidWorkbench*>(1);
        EXPECT_EQ(libraries.GetKorvidWorkspace(&workbench), E_FAIL);
        EXPECT_EQ(workbench, nullptr);
    }
    // A failed first scan keeps no workspace: once the file is right, it is there.
    bench.UseFixture("bench.json");
    EXPECT_EQ(BoardCount(libraries.Workspace()), 2);
}

TEST(WorkspaceTest, ScanningAgainReadsTheBenchAnewAndDesignatorsStay) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ComPtr<IKorvidWorkbench> workbench = libraries.Workspace();
    ComPtr<IKorvidChainScanner> scanner = libraries.Scanner();
    ASSERT_TRUE(scanner);
    ComPtr<IKorvidChainEntry> entry = ChainEntry(libraries.Board(0), 'b', 0);
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->SetDesignator(u"FPGA_MAIN"), S_OK);

    bench.UseFixture("one-board.json");
    // Already scanning: nothing changes.
    EXPECT_EQ(scanner->SetScanning(true), S_OK);
    EXPECT_EQ(BoardCount(workbench), 2);
    // Stopped, the boards found last stay; started again, the bench is read.
    EXPECT_EQ(scanner->SetScanning(false), S_OK);
    EXPECT_EQ(BoardCount(workbench), 2);
    EXPECT_EQ(scanner->SetScanning(true), S_OK);
    EXPECT_EQ(BoardCount(workbench), 1);
    ComPtr<IKorvidBoard> rescanned = libraries.Board(0);
    EXPECT_EQ(Count(rescanned.Get(), &IKorvidBoard::GetHardChainCount), 0);

    ComPtr<IKorvidChainEntry> found = ChainEntry(rescanned, 'b', 0);
    ASSERT_TRUE(found);
    EXPECT_NE(found, entry);
    EXPECT_EQ(Text(found.Get(), &IKorvidChainEntry::GetEntryName), "FPGA_MAIN");
    ComPtr<IKorvidDevice> device = ChainDevice(rescanned, 'b', 0);
    EXPECT_EQ(Text(device.Get(), &IKorvidDevice::GetDesignator), "FPGA_MAIN");
    // An object of the earlier scan still works and sees the same name.
    EXPECT_EQ(Text(entry.Get(), &IKorvidChainEntry::GetEntryName), "FPGA_MAIN");

    // A scan that cannot read the bench fails and leaves no boards.
    bench.UseFixture("broken.json");
    EXPECT_EQ(scanner->SetScanning(false), S_OK);
    EXPECT_EQ(scanner->SetScanning(true), E_FAIL);
    EXPECT_EQ(BoardCount(workbench), 0);
    bench.UseFixture("bench.json");
    EXPECT_EQ(scanner->SetScanning(false), S_OK);
    EXPECT_EQ(scanner->SetScanning(true), S_OK);
    EXPECT_EQ(BoardCount(workbench), 2);
    EXPECT_EQ(Text(ChainDevice(libraries.Board(0), 'b', 0).Get(), &IKorvidDevice::GetDesignator),
              "FPGA_MAIN");
}

TEST(WorkspaceTest, DesignatorsAreKeptPerEntryAndPerWorkspace) {
    TTemporaryBench bench;
    TBenchLibraries libraries;
    ComPtr<IKorvidWorkbench> workbench = libraries.Workspace();
    ComPtr<IKorvidBoard> main = libraries.Board(0);
    ComPtr<IKorvidChainEntry> empty = ChainEntry(main, 'h', 1);
    ComPtr<IKorvidChainEntry> cpu = ChainEntry(main, 's', 0);
    ASSERT_TRUE(empty && cpu);
    EXPECT_EQ(empty->SetDesignator(u"SLOT2"), S_OK);
    EXPECT_EQ(cpu->SetDesignator(u"CPU_MAIN"), S_OK);
    EXPECT_EQ(Text(empty.Get(), &IKorvidChainEntry::GetEntryName), "SLOT2");
    EXPECT_EQ(Text(cpu.Get(), &IKorvidChainEntry::GetEntryName), "CPU_MAIN");
    // The second board's soft-chain CPU is another device.
    EXPECT_EQ(Text(ChainDevice(libraries.Board(1), 's', 0).Get(), &IKorvidDevice::GetDesignator),
              "CPU");

    // Another state folder is another workspace, with the bench's names.
    TTemporaryBench other;
    EXPECT_NE(libraries.Workspace(), workbench);
    EXPECT_EQ(Text(ChainDevice(libraries.Board(0), 's', 0).Get(), &IKorvidDevice::GetDesignator),
              "CPU");
}

} // namespace
} // namespace ostrel::testing
