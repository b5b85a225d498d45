// The driver library libibfs32.so over a simulated port in a temporary state
// file: the default-port setting, sessions, the device search, addressing,
// one-time-programmable memory, the switch status byte and the injected
// faults.
#include "api/onewire/tmex.h"
#include "platform/onewire/interrupted_write.h"
#include "platform/onewire/port_setting.h"
#include "tests/common/file_size_limit.h"
#include "tests/platform/onewire/temporary_port.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace ostrel::testing {
namespace {

using namespace onewire_sim;

// A session closed at the end of the scope, so a failing check leaves the
// port free for the next test.
class TSession {
public:
    TSession(int16_t number = 1, int16_t type = 1)
        : handle_(TMExtendedStartSession(number, type, nullptr)) {}
    ~TSession() {
        if (handle_ > 0) {
            TMEndSession(handle_);
        }
    }
    TMSessionHandle Handle() const { return handle_; }

private:
    TMSessionHandle handle_;
};

std::array<int16_t, 8> Words(const TRom& rom) {
    std::array<int16_t, 8> words{};
    std::copy(rom.begin(), rom.end(), words.begin());
    return words;
}

class DriverTest : public ::testing::Test {
protected:
    void* State() { return state_.data(); }

    // The names in the port's folder, so that a temporary file left beside
    // the state file shows.
    std::set<std::string> FolderNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(port_.Folder())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Addresses the chip in session; the test fails when it cannot.
    void Select(const TSession& session, const TChip& chip) {
        std::array<int16_t, 8> rom = Words(chip.Rom);
        ASSERT_EQ(TMRom(session.Handle(), State(), rom.data()), 1);
    }

    std::array<uint8_t, 32> ReadPage(const TSession& session, int page, int16_t expected = 32) {
        std::array<uint8_t, 32> buffer{};
        EXPECT_EQ(TMExtendedReadPage(session.Handle(), State(), static_cast<int16_t>(page),
                                     buffer.data(), TM_MEMORY_DATA),
                  expected);
        return buffer;
    }

    TTemporaryPort port_;

private:
    std::array<unsigned char, TM_STATE_BUFFER_SIZE> state_{};
};

TEST_F(DriverTest, DefaultPortComesFromTheEnvironmentOrElseTheConfigurationFile) {
    TPortState state;
    state.Chips.push_back(NewChip(kFamilyDs2406, 1));
    port_.Save(state);
    std::filesystem::path config = port_.Folder() / "onewire.json";
    struct Case {
        const char* Name;
        bool UseEnvironment;
        const char* Config; // nullptr: no configuration file
        int16_t Result, Number, Type;
    };
    const Case cases[] = {
        {"environment", true, R"({"PortNumber": 3, "PortType": 6, "StateFile": "port.json"})", 1, 1,
         1},
        {"configuration", false, R"({"PortNumber": 3, "PortType": 6, "StateFile": "port.json"})", 1,
         3, 6},
        {"no setting", false, nullptr, 0, 77, 77},
        {"malformed configuration", false, R"({"PortNumber": "three"})", 0, 77, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(config);
        if (c.Config) {
            std::ofstream(config) << c.Config;
        }
        setenv(kConfigVariable, config.c_str(), 1);
        if (c.UseEnvironment) {
            setenv(kPortVariable, port_.File().c_str(), 1);
        } else {
            unsetenv(kPortVariable);
        }
        int16_t number = 77;
        int16_t type = 77;
        EXPECT_EQ(TMReadDefaultPort(&number, &type), c.Result);
        EXPECT_EQ(number, c.Number);
        EXPECT_EQ(type, c.Type);
        if (c.Result > 0) {
            EXPECT_EQ(TMExtendedStartSession(c.Number == 1 ? 3 : 1, 1, nullptr), TM_ERROR_NO_PORT);
            TSession session(c.Number, c.Type);
            ASSERT_GT(session.Handle(), 0);
            EXPECT_EQ(TMFirst(session.Handle(), State()), 1);
        }
    }
}

TEST_F(DriverTest, SearchFindsTheChipsOnTheBusInFileOrderAndStopsAtTheEnd) {
    TPortState state;
    state.Chips = {NewChip(kFamilyDs2406, 1), NewChip(kFamilyDs2502, 2), NewChip(0x01, 3)};
    state.Chips[1].Present = false;
    port_.Save(state);
    TSession session;
    ASSERT_GT(session.Handle(), 0);
    EXPECT_EQ(TMSetup(session.Handle()), 1);
    std::vector<std::array<int16_t, 8>> found;
    for (int16_t result = TMFirst(session.Handle(), State()); result > 0;
         result = TMNext(session.Handle(), State())) {
        std::array<int16_t, 8> rom{};
        ASSERT_EQ(TMRom(session.Handle(), State(), rom.data()), 1);
        found.push_back(rom);
        ASSERT_LT(found.size(), 4u);
    }
    EXPECT_EQ(found, (std::vector{Words(state.Chips[0].Rom), Words(state.Chips[2].Rom)}));
    EXPECT_EQ(TMNext(session.Handle(), State()), 0);
    std::array<int16_t, 8> none{};
    EXPECT_EQ(TMRom(session.Handle(), State(), none.data()), TM_ERROR_NO_DEVICE);
}

TEST_F(DriverTest, ThePortServesOneSessionAtATime) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    TMSessionHandle first = TMExtendedStartSession(1, 1, nullptr);
    ASSERT_GT(first, 0);
    EXPECT_EQ(TMExtendedStartSession(1, 1, nullptr), 0);
    EXPECT_EQ(TMFirst(first, State()), 1);
    EXPECT_EQ(TMEndSession(first), 1);
    EXPECT_EQ(TMEndSession(first), 0);

    TSession second;
    ASSERT_GT(second.Handle(), 0);
    EXPECT_NE(second.Handle(), first);
    EXPECT_EQ(TMSetup(first), TM_ERROR_BAD_SESSION);
    EXPECT_EQ(TMSetup(second.Handle()), 1);
    std::array<int16_t, 8> rom{};
    EXPECT_EQ(TMRom(second.Handle(), State(), rom.data()), TM_ERROR_NO_DEVICE)
        << "a search position of an earlier session names no device";
}

TEST_F(DriverTest, AddressingReachesOnlyChipsOnTheBus) {
    TPortState state;
    state.Chips = {NewChip(kFamilyDs2406, 1), NewChip(kFamilyDs2406, 2)};
    state.Chips[1].Present = false;
    port_.Save(state);
    struct Case {
        const char* Name;
        TRom Rom;
        int16_t Result;
    };
    const Case cases[] = {{"on the bus", state.Chips[0].Rom, 1},
                          {"gone", state.Chips[1].Rom, 0},
                          {"unknown", MakeRom(kFamilyDs2406, 99), 0}};
    TSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::array<int16_t, 8> rom = Words(c.Rom);
        EXPECT_EQ(TMRom(session.Handle(), State(), rom.data()), c.Result);
        std::array<uint8_t, 32> buffer{};
        EXPECT_EQ(TMExtendedReadPage(session.Handle(), State(), 0, buffer.data(), TM_MEMORY_DATA),
                  c.Result == 1 ? 32 : TM_ERROR_NO_DEVICE);
    }
}

TEST_F(DriverTest, ProgrammingOnlyClearsBitsAndClearedBitsStayClearedInLaterSessions) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    const TChip chip = port_.Load().Chips[0];
    std::array<uint8_t, 32> pattern;
    pattern.fill(0xF0);
    std::array<uint8_t, 32> ones;
    ones.fill(0xFF);
    std::array<uint8_t, 32> low;
    low.fill(0x0F);
    uint8_t mode = 8;
    {
        TSession session;
        Select(session, chip);
        EXPECT_EQ(TMProgramBlock(session.Handle(), State(), pattern.data(), 32, 32, &mode), 32);
    }
    {
        TSession session;
        Select(session, chip);
        EXPECT_EQ(ReadPage(session, 1), pattern);
        EXPECT_EQ(TMProgramBlock(session.Handle(), State(), ones.data(), 32, 32, &mode),
                  TM_ERROR_VERIFY_FAILED);
        EXPECT_EQ(ReadPage(session, 1), pattern);
        EXPECT_EQ(TMProgramBlock(session.Handle(), State(), low.data(), 32, 32, &mode),
                  TM_ERROR_VERIFY_FAILED);
    }
    TChip stored = port_.Load().Chips[0];
    EXPECT_EQ(PageBytes(stored, 1), std::string(32, '\0'));
    EXPECT_EQ(PageBytes(stored, 0), std::string(32, '\xFF'));
    EXPECT_EQ(PageBytes(stored, 2), std::string(32, '\xFF'));
}

TEST_F(DriverTest, StatusByteSevenHoldsTheSwitchesAndTheOtherStatusBytesAreEprom) {
    struct Case {
        const char* Name;
        bool Supply;
        int16_t Address;
        std::vector<int16_t> Values;
        uint8_t Stored;
    };
    const Case cases[] = {
        {"switches on", false, 7, {0x1F}, 0x1F},
        {"switches on then off again", false, 7, {0x1F, 0x7F}, 0x7F},
        {"supply bit is read-only when set", true, 7, {0x00}, 0x80},
        {"supply bit is read-only when clear", false, 7, {0xFF}, 0x7F},
        {"EPROM byte only clears bits", false, 0, {0xF0, 0x0F}, 0x00},
        {"byte 6 always reads 0", false, 6, {0xFF}, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        port_.Save(TPortState{{NewChip(kFamilyDs2406, 1, c.Supply)}, {}});
        {
            TSession session;
            Select(session, port_.Load().Chips[0]);
            for (int16_t value : c.Values) {
                int16_t result = -1;
                int16_t answer = TMProgramByte(session.Handle(), State(), value, c.Address,
                                               TM_MEMORY_STATUS, &result, 0);
                EXPECT_EQ(answer, result);
            }
            std::array<uint8_t, 32> status{};
            EXPECT_EQ(
                TMExtendedReadPage(session.Handle(), State(), 0, status.data(), TM_MEMORY_STATUS),
                8);
            EXPECT_EQ(status[c.Address], c.Stored);
        }
        EXPECT_EQ(port_.Load().Chips[0].Status[c.Address], c.Stored);
    }
}

TEST_F(DriverTest, FailingSessionStartsCountDownInTheStateFile) {
    TPortState state{{NewChip(kFamilyDs2406, 1)}, {}};
    state.Faults.FailSessionStarts = 2;
    port_.Save(state);
    for (int left : {1, 0}) {
        EXPECT_EQ(TMExtendedStartSession(1, 1, nullptr), 0);
        EXPECT_EQ(port_.Load().Faults.FailSessionStarts, left);
    }
    TSession session;
    EXPECT_GT(session.Handle(), 0);
}

TEST_F(DriverTest, FailingBlockProgrammingLeavesTheMemoryUntouched) {
    TPortState state{{NewChip(kFamilyDs2406, 1)}, {}};
    state.Faults.FailProgramBlocks = 2;
    port_.Save(state);
    std::array<uint8_t, 32> zeros{};
    uint8_t mode = 8;
    TSession session;
    Select(session, state.Chips[0]);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(TMProgramBlock(session.Handle(), State(), zeros.data(), 32, 0, &mode),
                  TM_ERROR_PROGRAM_FAILED);
        EXPECT_EQ(ReadPage(session, 0)[0], 0xFF);
    }
    EXPECT_EQ(TMProgramBlock(session.Handle(), State(), zeros.data(), 32, 0, &mode), 32);
    EXPECT_EQ(port_.Load().Faults.FailProgramBlocks, 0);
    EXPECT_EQ(PageBytes(port_.Load().Chips[0], 0), std::string(32, '\0'));
}

TEST_F(DriverTest, UnreadablePagesAndStatusFailWhileTheOthersRead) {
    TPortState state{{NewChip(kFamilyDs2406, 1)}, {}};
    state.Chips[0].Faults.UnreadablePages = {0, 2};
    state.Chips[0].Faults.UnreadableStatus = true;
    port_.Save(state);
    TSession session;
    Select(session, state.Chips[0]);
    for (int page = 0; page < kPageCount; ++page) {
        SCOPED_TRACE(page);
        ReadPage(session, page, page == 0 || page == 2 ? TM_ERROR_READ_FAILED : 32);
    }
    std::array<uint8_t, 32> status{};
    EXPECT_EQ(TMExtendedReadPage(session.Handle(), State(), 0, status.data(), TM_MEMORY_STATUS),
              TM_ERROR_READ_FAILED);
}

TEST_F(DriverTest, AVanishingChipAnswersItsLastSessionsThenLeavesTheBus) {
    TPortState state{{NewChip(kFamilyDs2406, 1)}, {}};
    state.Chips[0].Faults.VanishAfterSessions = 1;
    port_.Save(state);
    std::array<int16_t, 8> rom = Words(state.Chips[0].Rom);
    {
        TSession session;
        EXPECT_EQ(TMFirst(session.Handle(), State()), 1);
    }
    {
        TSession session;
        EXPECT_EQ(TMFirst(session.Handle(), State()), 0);
        EXPECT_EQ(TMRom(session.Handle(), State(), rom.data()), 0);
    }
    EXPECT_FALSE(port_.Load().Chips[0].Present);
}

TEST_F(DriverTest, AStateFileThatCannotBeReadOpensNoSession) {
    const TPortState one{{NewChip(kFamilyDs2406, 1)}, {}};
    std::string good = PortStateToJson(one);
    std::string badPage = good;
    badPage.replace(badPage.find("FFFFFFFF"), 1, "X");
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{"},
        {"another format", R"({"Format": "something else", "Chips": []})"},
        {"bad page digit", badPage},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::ofstream(port_.File(), std::ios::trunc) << text;
        EXPECT_EQ(TMExtendedStartSession(1, 1, nullptr), TM_ERROR_NO_PORT);
    }
    std::filesystem::remove(port_.File());
    EXPECT_EQ(TMExtendedStartSession(1, 1, nullptr), TM_ERROR_NO_PORT);
}

TEST_F(DriverTest, AChangeThatCannotBeSavedIsNotMade) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    const std::string before = port_.Text();
    const std::set<std::string> names = FolderNames();
    std::array<uint8_t, 32> zeros{};
    uint8_t mode = 8;
    TSession session;
    Select(session, port_.Load().Chips[0]);
    {
        // The disk is full: the new state file cannot be written.
        TFileSizeLimit full(/*bytes=*/16);
        EXPECT_EQ(TMProgramBlock(session.Handle(), State(), zeros.data(), 32, 0, &mode),
                  TM_ERROR_STATE_NOT_SAVED);
    }
    EXPECT_EQ(ReadPage(session, 0)[0], 0xFF);
    EXPECT_EQ(port_.Text(), before);
    EXPECT_EQ(FolderNames(), names) << "no temporary file is left";
}

using DriverDeathTest = DriverTest;

TEST_F(DriverDeathTest, AWriteCutOffHalfWayLeavesTheOldStateFile) {
    TPortState state{{NewChip(kFamilyDs2406, 1)}, {}};
    state.Faults.InterruptNextWrite = true;
    port_.Save(state);
    const std::string before = port_.Text();
    const std::set<std::string> names = FolderNames();
    std::array<uint8_t, 32> zeros{};
    uint8_t mode = 8;
    EXPECT_EXIT(
        {
            TSession session;
            Select(session, state.Chips[0]);
            TMProgramBlock(session.Handle(), State(), zeros.data(), 32, 0, &mode);
        },
        ::testing::ExitedWithCode(kInterruptedWriteExitStatus), "");
    EXPECT_EQ(port_.Text(), before);
    EXPECT_EQ(FolderNames().size(), names.size() + 1) << "the cut-off write's temporary file";
    EXPECT_EQ(PageBytes(port_.Load().Chips[0], 0), std::string(32, '\xFF'));

    state.Faults.InterruptNextWrite = false;
    port_.Save(state);
    {
        TSession session;
        Select(session, state.Chips[0]);
        EXPECT_EQ(TMProgramBlock(session.Handle(), State(), zeros.data(), 32, 0, &mode), 32);
    }
    EXPECT_EQ(PageBytes(port_.Load().Chips[0], 0), std::string(32, '\0'));
}

} // namespace
} // namespace ostrel::testing
