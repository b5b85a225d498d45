// The EPM 1-Wire manager on a simulated port, with the production controller
// signed in to a real epm-server holding the demonstration factory (board
// kind QB-KX2, open batch AB-0000012) and a host keeping the vendor code.
#include "board_control/epm_one_wire_manager.h"
#include "common/testing/fake_services.h"
#include "identification/identity_record.h"
#include "production/host_client.h"
#include "production/record_access.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/demo_portal_suite.h"
#include "tests/production/station_fixture.h"
#include "tests/support/wide_text.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::W;

using testing::ChipWithRecord;
using testing::FakeOperatorMessages;
using testing::TTemporaryPort;

// Each test installs the recording host as the host client before the controller is made, signs in
// as "operator", loads the demonstration data and looks up the QB-KX2 kind. TearDown signs out and
// clears the host client so it does not carry over into later tests.
class EpmOneWireManagerTest : public testing::DemoPortalSuite {
protected:
    void SetUp() override {
        SetHostClient(host_.Get());
        ostrel_ = ComPtr<TOstrel>(new TOstrel());
        connection_ = ostrel_->Portal().As<IPortalConnection>();
        SignInAndLoad(*ostrel_, "operator");
        kind_ = ostrel_->FindBoardKindByName(W("QB-KX2"));
        ASSERT_TRUE(kind_);
    }
    void TearDown() override {
        connection_->SignOut();
        SetHostClient(nullptr);
    }

    // This replaces the simulated port's whole chip list. A manager constructed afterwards sees
    // these chips when it scans.
    void Port(std::vector<onewire_sim::TChip> chips) {
        onewire_sim::TPortState state;
        state.Chips = std::move(chips);
        port_.Save(state);
    }

    // A blank chip carries no identity record. An identified chip carries a record for the given
    // class name and batch number, with vendor code 1.
    static onewire_sim::TChip Blank(uint64_t serial) { return onewire_sim::NewChip(0x12, serial); }
    static onewire_sim::TChip Identified(uint64_t serial, const char* classId, int32_t batch) {
        return ChipWithRecord(0x12, serial, classId, batch, /*vendorId=*/1);
    }

    testing::FakeServices fakes_;
    ComPtr<testing::TRecordingHost> host_{new testing::TRecordingHost()};
    TTemporaryPort port_;
    ComPtr<TOstrel> ostrel_;
    ComPtr<IPortalConnection> connection_;
    ComPtr<IEPM_BoardKind> kind_;
};

// A kind with an open batch fills in the batch, its number 12, the vendor code and a quiet chain
// scan. With no VendorId option on the host, the vendor code is expected to be 1.
TEST_F(EpmOneWireManagerTest, CreationTakesTheOpenBatchAndTheVendorCode) {
    Port({Blank(1)});
    TEPM_OneWireManager manager(kind_.Get(), *ostrel_);
    ASSERT_TRUE(manager.Batch);
    EXPECT_EQ(Utf8(manager.Batch, &IEPM_AssemblyBatch::GetInstanceName), "AB-0000012");
    EXPECT_EQ(manager.BatchId, 12);
    EXPECT_EQ(manager.VendorId, 1);
    EXPECT_TRUE(manager.DevicesFound);
    EXPECT_TRUE(manager.Chain.Quiet);
    EXPECT_TRUE(manager.ReadyToProgram());

    // A null kind leaves both numbers at -1, and both the readiness check and programming refuse.
    TEPM_OneWireManager withoutKind(nullptr, *ostrel_);
    EXPECT_EQ(withoutKind.VendorId, -1);
    EXPECT_EQ(withoutKind.BatchId, -1);
    EXPECT_FALSE(withoutKind.ReadyToProgram());
    EXPECT_FALSE(withoutKind.ProgramDevices());

    // A chip's record cannot be taken back: without a host to ask for the
    // vendor code there is no manager that would write one.
    SetHostClient(nullptr);
    EXPECT_THROW(TEPM_OneWireManager(kind_.Get(), *ostrel_), std::logic_error);
}

TEST_F(EpmOneWireManagerTest, ProgrammingWritesTheKindsRecordIntoBlankChips) {
    // The option is keyed Ostrel/General/VendorId. The value 7 must reach both the manager and the
    // record written into the chip.
    host_->Options.Integers[{"Ostrel", "General", "VendorId"}] = 7;
    Port({Blank(1)});
    TEPM_OneWireManager manager(kind_.Get(), *ostrel_);
    EXPECT_EQ(manager.VendorId, 7);
    ASSERT_TRUE(manager.ProgramDevices());
    onewire_sim::TChip chip = port_.Load().Chips[0];
    // This decodes the identity page from the start of the chip's stored bytes.
    TIdentity identity = DecodeIdentity(TConstIdentityPage(chip.Data.data(), kIdentityPageSize));
    EXPECT_EQ(identity.ClassId, "QB-KX2");
    EXPECT_EQ(identity.BatchId, 12);
    EXPECT_EQ(identity.VendorId, 7) << "the vendor code of the host's options";
    EXPECT_TRUE(fakes_.Messages.Entries.empty()) << "the manager asks nothing";
}

// A chip that already holds the kind's record for the open batch counts as success. The blank
// second chip keeps 32 bytes of 0xFF on page 0.
TEST_F(EpmOneWireManagerTest, AChipAlreadyCarryingTheRecordMeansDone) {
    Port({Identified(1, "QB-KX2", 12), Blank(2)});
    TEPM_OneWireManager manager(kind_.Get(), *ostrel_);
    EXPECT_TRUE(manager.ProgramDevices());
    EXPECT_EQ(testing::PageBytes(port_.Load().Chips[1], 0), std::string(32, '\xFF'))
        << "nothing was written";
}

// The only chip is identified for batch 11 rather than the open batch 12. It is not unprogrammed
// and programming is not done, so the result is false.
TEST_F(EpmOneWireManagerTest, OnlyIdentifiedChipsMeansNotReady) {
    Port({Identified(1, "QB-KX2", 11)});
    TEPM_OneWireManager manager(kind_.Get(), *ostrel_);
    EXPECT_FALSE(manager.HasUnprogrammedDevice());
    EXPECT_FALSE(manager.ProgramDevices());
}

TEST_F(EpmOneWireManagerTest, RegisteringIdentifiedChipsOnceAndAgain) {
    // Three chips: one of the open batch 12, one of batch 99 that the server does not hold, and
    // one blank. The server is then expected to hold exactly one board for the first chip's ROM
    // id.
    Port({Identified(0x0A1B2C3D5501ULL, "QB-KX2", 12), Identified(2, "QB-KX2", 99), Blank(3)});
    TEPM_OneWireManager manager(kind_.Get(), *ostrel_);
    ASSERT_TRUE(manager.RegisterBoards());
    const std::string romId = manager.Chain.Devices[0]->RomId;
    ComPtr<IManualCache_EPM> cache = ostrel_->ManualCache();
    auto details = ostrel_->FetchBoardDetails({romId});
    ASSERT_TRUE(details);
    int32_t boards = 0;
    details->BoardsCount(&boards);
    EXPECT_EQ(boards, 1);

    // With the board among the registered ones, nothing is sent again.
    ComPtr<IEPM_Board> scanned = ostrel_->NewBoard();
    scanned->SetUniqueID(W(romId));
    ostrel_->ScannedBoards = {scanned};
    ASSERT_TRUE(ostrel_->LoadRegisteredBoards());
    ASSERT_TRUE(manager.FindRegisteredBoard(romId));
    EXPECT_TRUE(manager.RegisterBoards());
    EXPECT_TRUE(fakes_.Messages.TextsOf(FakeOperatorMessages::Kind::Error).empty());
}

TEST_F(EpmOneWireManagerTest, UnknownBatchIsPassedOverAndSignedOutRefuses) {
    // A batch the server does not know is passed over without any operator message. After
    // sign-out, both CanRegister and RegisterBoards refuse.
    Port({Identified(4, "QB-KX2", 99)});
    TEPM_OneWireManager manager(kind_.Get(), *ostrel_);
    EXPECT_FALSE(manager.RegisterBoards());
    EXPECT_TRUE(fakes_.Messages.Entries.empty());
    connection_->SignOut();
    EXPECT_FALSE(manager.CanRegister());
    EXPECT_FALSE(manager.RegisterBoards());
}

} // namespace
} // namespace ostrel
