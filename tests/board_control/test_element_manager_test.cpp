// The test element manager on a simulated bench, with the attachments of the
// demonstration factory on a real epm-server.
#include "board_control/test_element_manager.h"
#include "production/korvid_notification.h"
#include "production/record_access.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/station_fixture.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;
using enum TestElementKind;

// Empty device and file names mean that chain is not used. SoftAddress defaults to "0", and the
// two flags are stored as 1 or 0.
struct TElementSpec {
    TestElementKind Kind = eTestElement_Download;
    const char* BoardDevice = "";
    const char* BoardFile = "";
    const char* HardDevice = "";
    const char* HardFile = "";
    const char* SoftDevice = "";
    const char* SoftFile = "";
    const char* SoftAddress = "0";
    bool FlashWrite = false;
    bool Reset = false;
    int32_t TestIdentifier = 0;
};

// This builds a free-standing test element record from the spec. The board download location is
// always "Flash", whatever the spec says.
ComPtr<IEPM_TestElement> Element(const TElementSpec& spec) {
    auto element = NewRecord<TEPM_TestElement>();
    element->SetKind(spec.Kind);
    element->SetDownloadDevice_Board(W(spec.BoardDevice));
    element->SetDownloadFilename_Board(W(spec.BoardFile));
    element->SetDownloadLocation_Board(W("Flash"));
    element->SetDownloadDevice_Hard(W(spec.HardDevice));
    element->SetDownloadFilename_Hard(W(spec.HardFile));
    element->SetDownloadDevice_Soft(W(spec.SoftDevice));
    element->SetDownloadFilename_Soft(W(spec.SoftFile));
    element->SetDownloadAddress_Soft(W(spec.SoftAddress));
    element->SetDownloadFlashWrite(spec.FlashWrite ? 1 : 0);
    element->SetDownloadReset(spec.Reset ? 1 : 0);
    element->SetTestIdentifier(spec.TestIdentifier);
    return ComPtr<IEPM_TestElement>(element.As<IEPM_TestElement>());
}

// A 1-Wire manager that answers from a script and counts the questions.
class TScriptedOneWire : public TEPM_OneWireManager {
public:
    // A null kind is passed, so the base manager has no real kind to work with. The queued answers
    // are consumed in order, one per call.
    TScriptedOneWire(TOstrel& controller, std::deque<bool> answers)
        : TEPM_OneWireManager(nullptr, controller), answers_(std::move(answers)) {}
    bool ProgramDevices() override { return Next(); }
    bool RegisterBoards() override { return Next(); }
    int Calls = 0;

private:
    // Each call counts, whatever it returns. Once the script is used up, every further answer is
    // false. For example, {false, true} answers false, then true, then false from then on.
    bool Next() {
        ++Calls;
        bool answer = !answers_.empty() && answers_.front();
        if (!answers_.empty()) {
            answers_.pop_front();
        }
        return answer;
    }
    std::deque<bool> answers_;
};

class TestElementManagerTest : public StationTest {
protected:
    // No 1-Wire manager is passed, so the 1-Wire steps are not under test here.
    TTestElementManager Manager(const TElementSpec& spec) {
        return TTestElementManager(Element(spec).Get(), Ostrel(), nullptr);
    }

    // This looks up the device on board number board, on chain letter chain ('b', 'h' or 's' in
    // these tests), at position index.
    ComPtr<IKorvidDevice> Device(int32_t board, char chain, int32_t index) {
        ComPtr<IKorvidWorkbench> workspace = korvid_.Workspace();
        EXPECT_TRUE(workspace);
        ComPtr<IKorvidBoard> found;
        workspace->GetBoard(board, found.Out());
        return ChainDevice(found, chain, index);
    }

    // Refreshes of the chains so far, told by the waits they made.
    size_t Refreshes() const {
        // Each refresh makes two waits, 3000 ms then 500 ms, so the waits must come in pairs with
        // that pattern. For example, 3000, 500, 3000, 500 counts as 2 refreshes.
        EXPECT_EQ(fakes_.Clock.Waits.size() % 2, 0u);
        for (size_t i = 0; i < fakes_.Clock.Waits.size(); ++i) {
            EXPECT_EQ(fakes_.Clock.Waits[i], i % 2 == 0 ? 3000ms : 500ms);
        }
        return fakes_.Clock.Waits.size() / 2;
    }
};

TEST_F(TestElementManagerTest, BoardSideSelfTestAndRecordedResults) {
    struct Case {
        TestElementKind Kind;
        const char* Device;
        int32_t Identifier;
        bool Result;
    };
    // Device names are matched ignoring case, so "fpga_q" is found and "NOPE" is not. A recorded
    // result passes only for identifier 7 on FPGA_Q. CPU is not searched on the board chain.
    const Case cases[] = {
        {eTestElement_TestInitiation, "fpga_q", 0, true},
        {eTestElement_TestInitiation, "NOPE", 0, false},
        {eTestElement_RecordTestResults, "FPGA_Q", 7, true},
        {eTestElement_RecordTestResults, "FPGA_Q", 8, false}, // the device says 2
        {eTestElement_RecordTestResults, "FPGA_Q", 9, false}, // nothing recorded
        {eTestElement_RecordTestResults, "CPU", 7, false},    // soft chain, not board chain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Device) + " " + std::to_string(c.Identifier));
        EXPECT_EQ(Manager({.Kind = c.Kind, .BoardDevice = c.Device, .TestIdentifier = c.Identifier})
                      .Execute(),
                  c.Result);
    }
    // One initiation, for the found device, and three result reads, one per FPGA_Q case. The CPU
    // case reads nothing.
    EXPECT_EQ(Journal("initiate-test").size(), 1u);
    EXPECT_EQ(Journal("read-test-result").size(), 3u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TestElementManagerTest, OneWireStepsAskTheOneWireManager) {
    TTemporaryPort port;
    struct Case {
        TestElementKind Kind;
        std::deque<bool> Answers;
        bool Result;
        int Calls;
    };
    // Programming asks until the manager answers true, up to kOneWireProgramCalls times. An empty
    // script therefore uses every call, and {false, false, true} stops at the third call.
    // Registration asks once and takes that answer, so {false, true} fails after one call.
    const Case cases[] = {
        {eTestElement_OneWireProg, {}, false, TTestElementManager::kOneWireProgramCalls},
        {eTestElement_OneWireProg, {false, false, true}, true, 3},
        {eTestElement_OneWireProg, {true}, true, 1},
        {eTestElement_BoardRegistration, {false, true}, false, 1},
        {eTestElement_BoardRegistration, {true}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Calls);
        auto oneWire = std::make_unique<TScriptedOneWire>(Ostrel(), c.Answers);
        // The reference is taken before ownership moves into the test element manager. It stays
        // valid as long as that manager lives in this loop pass.
        TScriptedOneWire& scripted = *oneWire;
        TTestElementManager manager(Element({.Kind = c.Kind}).Get(), Ostrel(), std::move(oneWire));
        EXPECT_EQ(manager.Execute(), c.Result);
        EXPECT_EQ(scripted.Calls, c.Calls);
    }
}

TEST_F(TestElementManagerTest, KindsWithoutAnActionAndTheCreated1WireManager) {
    TTemporaryPort port;
    // Created for the element's kind: without a kind of board it is never
    // ready, so programming fails after the tenth question.
    TTestElementManager oneWire(Element({.Kind = eTestElement_OneWireProg}).Get(), Ostrel());
    EXPECT_FALSE(oneWire.Execute());
    // The cast value 6 is expected to yield false and touch no bench device.
    EXPECT_FALSE(Manager({.Kind = static_cast<TestElementKind>(6)}).Execute());
    EXPECT_TRUE(bench_.Journal().empty());
}

TEST_F(TestElementManagerTest, MissingFilesAndDevicesAreToldTogetherAndNothingIsProgrammed) {
    // Every missing file or device is reported in a single error, with parts joined by "\r\r". The
    // expected strings include the trailing separators the manager produces.
    const std::string gap = "\r\r";
    struct Case {
        const char* Name;
        TElementSpec Spec;
        std::string Message;
    };
    const Case cases[] = {
        {"only a soft target, no attachment",
         {.SoftDevice = "MCU", .SoftFile = "missing.elf"},
         "Unable to locate Attachement on server for : missing.elf"},
        {"board device missing",
         {.BoardDevice = "NOPE", .BoardFile = "quendle_kx2.bin"},
         "Could not find device NOPE on the board chain." + gap + gap},
        {"hard device missing, soft attachment missing",
         {.HardDevice = "NOPE",
          .HardFile = "quendle_kx2.bin",
          .SoftDevice = "MCU",
          .SoftFile = "gone.hex"},
         "Could not find device NOPE on the hard chain." + gap +
             "Unable to locate Attachement on server for : gone.hex"},
        {"board attachment and hard device missing",
         {.BoardDevice = "FPGA_Q",
          .BoardFile = "gone.bin",
          .HardDevice = "NOPE",
          .HardFile = "io8_test.hex"},
         "Unable to locate Attachement on server for : gone.bin" + gap +
             "Could not find device NOPE on the hard chain." + gap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Messages are cleared for each case so Errors holds only this case's report.
        fakes_.Messages.Entries.clear();
        EXPECT_FALSE(Manager(c.Spec).Download());
        EXPECT_EQ(Errors(), std::vector<std::string>{c.Message});
    }
    EXPECT_TRUE(bench_.Journal().empty());
}

TEST_F(TestElementManagerTest, BoardAndHardChainProgramming) {
    // An attachment named in capitals, with the body of the demonstration
    // binary: its local file ends in ".BIN".
    ComPtr<IPRT_Attachment> binary = Ostrel().FindAttachmentByName(W("quendle_kx2.bin"));
    ASSERT_TRUE(binary);
    auto capitals = NewRecord<TPRT_Attachment>();
    capitals->SetGUID(Text(binary, &IPRT_Attachment::GetGUID));
    capitals->SetAttachmentName(W("CPLD.BIN"));
    Ostrel().GetClassInfo()->AddAttachmentsItem(capitals.As<IPRT_Attachment>().Get());
    struct Case {
        const char* Name;
        TElementSpec Spec;
        const char* Designator;
        const char* Address;
        const char* Location;
    };
    // The board chain writes to "Flash" with no address. A binary on the hard chain goes to
    // address "0x0" in "InternalFlash". A HEX file on the hard chain leaves both the address and
    // the location empty. A device named "fpga_q" is recorded under its designator "FPGA_Q".
    const Case cases[] = {
        {"board chain",
         {.BoardDevice = "fpga_q", .BoardFile = "quendle_kx2.bin"},
         "FPGA_Q",
         "",
         "Flash"},
        {"binary on the hard chain",
         {.HardDevice = "CPLD", .HardFile = "quendle_kx2.bin"},
         "CPLD",
         "0x0",
         "InternalFlash"},
        {"binary in capitals on the hard chain",
         {.HardDevice = "CPLD", .HardFile = "CPLD.BIN"},
         "CPLD",
         "0x0",
         "InternalFlash"},
        {"HEX on the hard chain",
         {.HardDevice = "CPLD", .HardFile = "io8_test.hex"},
         "CPLD",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        size_t before = Journal("program").size();
        EXPECT_TRUE(Manager(c.Spec).Download());
        std::vector<nlohmann::json> programmed = Journal("program");
        ASSERT_EQ(programmed.size(), before + 1);
        EXPECT_EQ(programmed.back()["designator"], c.Designator);
        EXPECT_EQ(programmed.back()["address"], c.Address);
        EXPECT_EQ(programmed.back()["location"], c.Location);
        EXPECT_EQ(programmed.back()["programmed"], true);
    }
    // The third "program" record belongs to the third case, the one with the capitalised name.
    std::string capitalsFile = Journal("program")[2]["name"];
    EXPECT_TRUE(capitalsFile.ends_with(".BIN")) << capitalsFile;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TestElementManagerTest, HardChainIsTriedFiveTimesWithARefreshAfterEach) {
    nlohmann::json bench = StationBench();
    // Marking the first hard-chain device to fail "always" makes every attempt fail. Exactly
    // kHardChainAttempts program records are expected, and the failure raises no operator message.
    bench["boards"][1]["hardChain"][0]["programmingFailures"] = "always";
    UseBench(bench);
    EXPECT_FALSE(Manager({.HardDevice = "CPLD", .HardFile = "quendle_kx2.bin"}).Download());
    EXPECT_EQ(Journal("program").size(), size_t{TTestElementManager::kHardChainAttempts});
    // One refresh before the download, one after each attempt; no real time
    // passed.
    EXPECT_EQ(Refreshes(), size_t{1 + TTestElementManager::kHardChainAttempts});
    // The event loop runs once per refresh, which matches the refresh count.
    EXPECT_EQ(fakes_.EventLoop.Processed, 1 + TTestElementManager::kHardChainAttempts);
    EXPECT_TRUE(Errors().empty());

    // Two failures, then the third attempt takes.
    bench["boards"][1]["hardChain"][0]["programmingFailures"] = 2;
    UseBench(bench);
    EXPECT_TRUE(Manager({.HardDevice = "CPLD", .HardFile = "quendle_kx2.bin"}).Download());
}

TEST_F(TestElementManagerTest, SuccessfulBoardDownloadLeavesTheHardChainAlone) {
    EXPECT_TRUE(Manager({.BoardDevice = "FPGA_Q",
                         .BoardFile = "quendle_kx2.bin",
                         .HardDevice = "CPLD",
                         .HardFile = "quendle_kx2.bin"})
                    .Download());
    std::vector<nlohmann::json> programmed = Journal("program");
    // The board chain took the file, so the hard chain target is not programmed even though it is
    // named.
    ASSERT_EQ(programmed.size(), 1u);
    EXPECT_EQ(programmed[0]["designator"], "FPGA_Q");
}

TEST_F(TestElementManagerTest, DeviceOfTheSameTypeIsRenamedToTheExpectedDesignator) {
    nlohmann::json bench = StationBench();
    // The board's first device is given another designator of the same type. Asking for CPU leaves
    // it as FPGA_X and broadcasts nothing.
    bench["boards"][0]["boardChain"][0]["designator"] = "FPGA_X";
    UseBench(bench);
    TTestElementManager other = Manager({.BoardDevice = "CPU", .BoardFile = "quendle_kx2.bin"});
    EXPECT_FALSE(other.HasBoardDevice());
    EXPECT_TRUE(host_->KorvidCodes.empty());
    EXPECT_EQ(Text(Device(0, 'b', 0).Get(), &IKorvidDevice::GetDesignator), "FPGA_X");

    TTestElementManager manager =
        Manager({.BoardDevice = "FPGA_Q", .BoardFile = "quendle_kx2.bin"});
    // Looking for FPGA_Q renames the device of the matching type and broadcasts
    // kKorvidDesignatorAligned once.
    EXPECT_TRUE(manager.HasBoardDevice());
    EXPECT_EQ(host_->KorvidCodes, std::vector<int32_t>{kKorvidDesignatorAligned});
    EXPECT_EQ(Text(Device(0, 'b', 0).Get(), &IKorvidDevice::GetDesignator), "FPGA_Q");
    // Once aligned it is found by name and nothing more is broadcast.
    EXPECT_TRUE(manager.Download());
    EXPECT_EQ(host_->KorvidCodes.size(), 1u);
    EXPECT_EQ(Journal("program").back()["designator"], "FPGA_Q");
}

// A file that does not arrive leaves the devices alone: a device of the
// expected type under another designator keeps its designator and nothing
// is broadcast, since nothing will be programmed.
TEST_F(TestElementManagerTest, FailedFileDownloadLeavesTheDevicesAlone) {
    // An attachment the server holds no body for.
    auto ghost = NewRecord<TPRT_Attachment>();
    ghost->SetGUID(W("{6A05E3D4-0000-4000-8000-00000000DEAD}"));
    ghost->SetAttachmentName(W("ghost.bin"));
    Ostrel().GetClassInfo()->AddAttachmentsItem(ghost.As<IPRT_Attachment>().Get());
    nlohmann::json bench = StationBench();
    bench["boards"][0]["boardChain"][0]["designator"] = "FPGA_X";
    // Adds CPLD_X to the third device type's designators so the hard-chain device can carry it.
    bench["deviceTypes"][2]["designators"].push_back("CPLD_X");
    bench["boards"][1]["hardChain"][0]["designator"] = "CPLD_X";
    UseBench(bench);

    const std::string gap = "\r\r";
    struct Case {
        const char* Name;
        TElementSpec Spec;
        int32_t Board;
        char Chain;
        const char* Designator;
        std::string Message;
    };
    const Case cases[] = {
        {"board chain",
         {.BoardDevice = "FPGA_Q", .BoardFile = "ghost.bin"},
         0,
         'b',
         "FPGA_X",
         "Unable to download file from server: ghost.bin" + gap + gap},
        {"hard chain",
         {.HardDevice = "CPLD", .HardFile = "ghost.bin"},
         1,
         'h',
         "CPLD_X",
         "Unable to download file from server: ghost.bin" + gap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fakes_.Messages.Entries.clear();
        EXPECT_FALSE(Manager(c.Spec).Download());
        EXPECT_EQ(Errors(), std::vector<std::string>{c.Message});
        // A failed file download must leave each device under the other designator it was given.
        EXPECT_EQ(Text(Device(c.Board, c.Chain, 0).Get(), &IKorvidDevice::GetDesignator),
                  c.Designator);
    }
    EXPECT_TRUE(host_->KorvidCodes.empty());
    EXPECT_TRUE(bench_.Journal().empty());
}

TEST_F(TestElementManagerTest, HardDevicesCountFromTheSecondBoard) {
    nlohmann::json bench = StationBench();
    // With the boards swapped, the CPLD is on board 0. FindHardDevice still finds it, but
    // HasHardDevice only counts devices from the second board on, so CanDownload is false too.
    std::swap(bench["boards"][0], bench["boards"][1]);
    UseBench(bench);
    // The CPLD now sits on the first board: findable, but not present.
    TTestElementManager manager = Manager({.HardDevice = "CPLD", .HardFile = "quendle_kx2.bin"});
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidDevice> device;
    EXPECT_TRUE(manager.FindHardDevice(board, device));
    EXPECT_FALSE(manager.HasHardDevice());
    EXPECT_FALSE(manager.CanDownload());

    // After removing the second board only one board remains, and the hard device is still absent.
    bench["boards"].erase(1);
    UseBench(bench);
    EXPECT_FALSE(manager.HasHardDevice());
}

TEST_F(TestElementManagerTest, CanDownloadNeedsAFileForAPresentHardOrSoftDevice) {
    struct Case {
        const char* Name;
        TElementSpec Spec;
        bool Result;
    };
    // A board-only target never makes CanDownload true. When both hard and soft devices are named,
    // each must be present and have a file. Naming nothing gives false.
    const Case cases[] = {
        {"only a board target", {.BoardDevice = "FPGA_Q", .BoardFile = "quendle_kx2.bin"}, false},
        {"hard device present", {.HardDevice = "CPLD", .HardFile = "quendle_kx2.bin"}, true},
        {"hard device absent", {.HardDevice = "NOPE", .HardFile = "quendle_kx2.bin"}, false},
        {"hard device without a file", {.HardDevice = "CPLD"}, false},
        {"soft device present", {.SoftDevice = "MCU", .SoftFile = "monitor.elf"}, true},
        {"soft device absent", {.SoftDevice = "NOPE", .SoftFile = "monitor.elf"}, false},
        {"hard absent, soft present",
         {.HardDevice = "NOPE", .HardFile = "x.bin", .SoftDevice = "MCU", .SoftFile = "m.elf"},
         false},
        {"nothing named", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Manager(c.Spec).CanDownload(), c.Result);
    }
}

TEST_F(TestElementManagerTest, FlashWritingSoftDownloadRunsTheFirmwareProcess) {
    TTestElementManager manager =
        Manager({.SoftDevice = "MCU", .SoftFile = "monitor.elf", .FlashWrite = true});
    EXPECT_TRUE(manager.Download()); // the soft chain, the only one named, took it
    ASSERT_EQ(host_->Processes.size(), 1u);
    // The host process receives "PortID=USB0|FileName=" followed by the downloaded local .elf
    // path. No direct memory write is journalled.
    const TRecordingHost::TProcess& process = host_->Processes[0];
    EXPECT_EQ(process.Name, "Morlix:ProgramFirmware");
    std::string prefix = "PortID=USB0|FileName=";
    ASSERT_EQ(process.Parameters.substr(0, prefix.size()), prefix);
    std::string file = process.Parameters.substr(prefix.size());
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::path(file).extension(), ".elf");
    // The parameter byte count is twice the string's length in characters; for example, 40
    // characters gives 80.
    EXPECT_EQ(process.ParameterBytes, static_cast<int32_t>(2 * process.Parameters.size()));
    EXPECT_TRUE(Journal("memory").empty());
}

TEST_F(TestElementManagerTest, MissingSoftDeviceIsToldAfterTheOtherDownloads) {
    // The board chain took its file; the element fails for its soft device.
    EXPECT_FALSE(Manager({.BoardDevice = "FPGA_Q",
                          .BoardFile = "quendle_kx2.bin",
                          .SoftDevice = "NOPE",
                          .SoftFile = "monitor.elf"})
                     .Download());
    // The board chain was programmed once before the missing soft device failed the element. The
    // error names only the soft device.
    EXPECT_EQ(Journal("program").size(), 1u);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Could not find device NOPE on the soft chain."});
}

// This runs a shell command and returns its standard output, read in 4096-byte blocks until end of
// file. If the command cannot be started, the result is an empty string.
std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

// The demonstration programme's soft-chain ELF element, end to end: the
// device's memory holds exactly the program's .text section, where the
// program was linked, offset by the element's address; the device is reset
// and started.
TEST_F(TestElementManagerTest, DemonstrationMonitorEndsUpInTheDevicesMemory) {
    ComPtr<IEPM_TestElement> element;
    ComPtr<IEPM_ClassInfo> info = Ostrel().GetClassInfo();
    // This picks the element whose soft file is monitor.elf. If several match, the last one found
    // wins.
    for (int32_t i = 0; i < Field(info, &IEPM_ClassInfo::TestElementsCount); ++i) {
        ComPtr<IEPM_TestElement> candidate;
        ASSERT_EQ(info->GetTestElementsItem(i, candidate.Out()), S_OK);
        if (Utf8(candidate, &IEPM_TestElement::GetDownloadFilename_Soft) == "monitor.elf") {
            element = candidate;
        }
    }
    ASSERT_TRUE(element);
    // The element must ask for a reset, which the journal check below relies on.
    ASSERT_TRUE(Field(element, &IEPM_TestElement::GetDownloadReset));
    TTestElementManager manager(element.Get(), Ostrel());
    EXPECT_TRUE(manager.CanDownload());
    manager.Execute();
    EXPECT_TRUE(Errors().empty());

    WideString path;
    // The same attachment is downloaded again to get the local ELF path for the tools below.
    ASSERT_EQ(Ostrel().Portal()->DownloadAttachment(manager.GetSoftAttachment().Get(), &path),
              S_OK);
    std::string elf = path.ToUtf8();
    std::filesystem::path text = bench_.Folder() / "text.bin";
    // objcopy writes the .text section as raw bytes, which become the expected image.
    CommandOutput("mips-linux-gnu-objcopy -O binary --only-section=.text '" + elf + "' '" +
                  text.string() + "'");
    std::ifstream in(text, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    // nm gives _start's address in hex. The element's soft address, also parsed as hex, is added
    // to it; for example, _start 80001000 plus "0x100" gives 0x80001100.
    uint64_t linked = std::stoull(
        CommandOutput("mips-linux-gnu-nm '" + elf + "' | awk '$3 == \"_start\" {print $1}'"),
        nullptr, 16);
    uint64_t address =
        linked +
        std::stoull(Utf8(element, &IEPM_TestElement::GetDownloadAddress_Soft), nullptr, 16);

    ComPtr<IKorvidMemory> memory;
    ASSERT_EQ(Device(0, 's', 0)->GetMemoryAccess(memory.Out()), S_OK);
    // The read starts 8 cells before the image. Those 8 cells must be zero, and the cells after
    // them must equal the converted image.
    std::vector<uint32_t> cells(expected.size() + 16);
    ASSERT_EQ(memory->ReadMemory(cells.data(), address - 8, static_cast<uint32_t>(cells.size())),
              S_OK);
    std::vector<uint32_t> around(cells.begin(), cells.begin() + 8);
    EXPECT_EQ(around, std::vector<uint32_t>(8, 0));
    EXPECT_EQ(std::vector<uint32_t>(cells.begin() + 8, cells.begin() + 8 + expected.size()),
              Cells(expected));

    std::vector<std::string> events;
    for (const nlohmann::json& record : bench_.Journal()) {
        events.push_back(record["event"]);
    }
    // The bench must journal exactly a memory write, then a reset, then a start, in that order.
    EXPECT_EQ(events, (std::vector<std::string>{"memory", "reset", "start"}));
}

// The demonstration bench against the demonstration portal: the chain scan
// finds the registered main board and its plug-in, and every element of the
// demonstration programme that talks to a device runs.
TEST_F(TestElementManagerTest, DemonstrationBenchRunsTheDemonstrationProgramme) {
    std::ifstream file(OSTREL_DEMO_BENCH);
    UseBench(nlohmann::json::parse(file));
    ASSERT_TRUE(Ostrel().ReadBoardChain());
    std::vector<std::string> scanned;
    for (auto& board : Ostrel().ScannedBoards) {
        scanned.push_back(Utf8(board, &IEPM_Board::GetUniqueID) + " " +
                          Utf8(board, &IEPM_Board::GetBoardKindName) + " " +
                          Utf8(board, &IEPM_Board::GetBoardBatchName));
    }
    // The chain scan must produce both boards, each with its unique id, kind and batch. Only one
    // of them is registered on the server.
    EXPECT_EQ(scanned, (std::vector<std::string>{"0900000A1B2C3D01 QB-KX2 AB-0000012",
                                                 "0E000000001A0801 DB-IO8 AB-0000021"}));
    ASSERT_TRUE(Ostrel().LoadRegisteredBoards());
    EXPECT_EQ(Ostrel().RegisteredBoards.size(), 1u);

    std::map<std::string, bool> results;
    ComPtr<IEPM_ClassInfo> info = Ostrel().GetClassInfo();
    for (int32_t i = 0; i < Field(info, &IEPM_ClassInfo::TestElementsCount); ++i) {
        ComPtr<IEPM_TestElement> element;
        ASSERT_EQ(info->GetTestElementsItem(i, element.Out()), S_OK);
        TestElementKind kind = Field(element, &IEPM_TestElement::GetKind);
        // 1-Wire, registration and manual elements are skipped. Results are keyed by description,
        // so two elements with the same description would keep only the later result.
        if (kind != eTestElement_OneWireProg && kind != eTestElement_BoardRegistration &&
            kind != eTestElement_ManualTest) {
            results[Utf8(element, &IEPM_TestElement::GetDescription)] =
                TTestElementManager(element.Get(), Ostrel()).Execute();
        }
    }
    // Soft-chain-only elements succeed with their memory image written.
    EXPECT_EQ(results, (std::map<std::string, bool>{{"Configure the FPGA", true},
                                                    {"Program the CPLD", true},
                                                    {"Load the monitor", true},
                                                    {"Load the LED test", true},
                                                    {"Start the self test", true},
                                                    {"Memory result", true},
                                                    {"Clock result", false}}));
    EXPECT_TRUE(Errors().empty());
    std::map<std::string, int> events;
    // Events are counted by type and designator. For example, "memory MCU" reaches 2 because two
    // soft-chain elements load images.
    for (const nlohmann::json& record : bench_.Journal()) {
        ++events[record["event"].get<std::string>() + " " +
                 record["designator"].get<std::string>()];
    }
    EXPECT_EQ(events, (std::map<std::string, int>{{"program KX2", 1},
                                                  {"program CPLD", 1},
                                                  {"memory MCU", 2},
                                                  {"reset MCU", 2},
                                                  {"start MCU", 2},
                                                  {"initiate-test BIST", 1},
                                                  {"read-test-result BIST", 2}}));
    // Exactly one designator alignment is broadcast over the whole programme.
    EXPECT_EQ(host_->KorvidCodes, std::vector<int32_t>{kKorvidDesignatorAligned});
}

} // namespace
} // namespace ostrel::testing
