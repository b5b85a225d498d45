// A station as the controller's board steps see it: signed in to a real
// epm-server holding the demonstration factory, a simulated FPGA bench in a
// temporary folder, a recording host and the fake services.
#pragma once

#include "api/host/client.h"
#include "common/com/com_object.h"
#include "common/testing/fake_host_options.h"
#include "common/testing/fake_services.h"
#include "production/ostrel.h"
#include "tests/platform/fpga/bench_test_support.h"
#include "tests/production/demo_portal_suite.h"
#include "tests/support/wide_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel::testing {

// A host that loads the server "Morlix" from the build tree as a host does,
// keeps its options in memory and records the notifications it is asked to
// broadcast and the processes it is asked to run.
class TRecordingHost : public TComObject<IClient> {
public:
    struct TProcess {
        std::string Name;
        std::string Parameters;
        int32_t ParameterBytes;
    };

    HResult GetMainWindowHandle(TWindowHandle*) override { return E_NOTIMPL; }
    HResult BroadcastNotification(INotification* notification) override;
    HResult GetOptionsReader(const WideString& server, int32_t, IOptionsReader** reader) override {
        return Options.GetReader(server, reader);
    }
    HResult GetOptionsWriter(const WideString& server, IOptionsWriter** writer) override {
        return Options.GetWriter(server, writer);
    }
    HResult GetPortalConnection(IHostPortal**) override { return E_NOTIMPL; }
    HResult GetRecordEditingMode(bool*) override { return E_NOTIMPL; }
    HResult RunProcess(const WideString& processName, const WideString& parameters,
                       int32_t parameterBytes, int32_t reserved) override;
    HResult LoadServer(const WideString& serverName, int32_t* loaded) override;
    HResult RegisterPeriodicCall(IPeriodicCallback*, int32_t, int32_t, int32_t*) override {
        return E_NOTIMPL;
    }
    HResult UnregisterPeriodicCall(int32_t) override { return E_NOTIMPL; }
    HResult GetImmediateRelease(bool*) override { return E_NOTIMPL; }
    HResult GetCommandTarget(ICommandTarget**) override { return E_NOTIMPL; }

    FakeHostOptions Options;
    std::vector<std::string> LoadedServers;
    // Codes of the workspace notifications broadcast.
    std::vector<int32_t> KorvidCodes;
    std::vector<TProcess> Processes;
};

// A bench whose first board (port "USB0", with a controller) carries the
// board-chain device "FPGA_Q" with the given configuration text and the
// recorded results 7 (passed) and 8 (failed), and the soft-chain entry "MCU"
// (device "CPU"); the second board ("USB1") carries the hard-chain device
// "CPLD". FPGA_Q and FPGA_X are one device type.
nlohmann::json StationBench(const std::string& configuration = "");

// A scanned board as the scan tests compare it.
struct TScanned {
    std::string UniqueID;
    std::string Kind;
    std::string Batch;
    friend bool operator==(const TScanned&, const TScanned&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TScanned& board) {
        return out << board.UniqueID << "/" << board.Kind << "/" << board.Batch;
    }
};

class StationTest : public DemoPortalSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bench file and scans the chains anew, as the workspace
    // reads its file only when scanning starts.
    void UseBench(const nlohmann::json& bench);
    TOstrel& Ostrel() { return *ostrel_; }
    std::vector<std::string> Errors() const;
    // The controller's scanned boards: unique identifier, kind and batch.
    std::vector<TScanned> Scanned();
    // A stale scanned board, so that each scan shows it starts afresh.
    void LeaveStaleBoard();
    // The journal records of one event, oldest first.
    std::vector<nlohmann::json> Journal(const std::string& event) const;

    FakeServices fakes_;
    TTemporaryBench bench_;
    ComPtr<TRecordingHost> host_;
    TKorvidLibraries korvid_{kMorlixLibraryName, kKorvidManagerLibraryName};
    ComPtr<TOstrel> ostrel_;
    ComPtr<IPortalConnection> connection_;
};

} // namespace ostrel::testing
