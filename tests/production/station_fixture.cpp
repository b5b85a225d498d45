#include "tests/production/station_fixture.h"

#include "production/host_client.h"
#include "production/korvid_notification.h"
#include "production/record_access.h"
#include "tests/support/wide_text.h"

#include <algorithm>
#include <dlfcn.h>

namespace ostrel::testing {

HResult TRecordingHost::BroadcastNotification(INotification* notification) {
    ComPtr<IKorvidNotification> korvid;
    if (notification != nullptr &&
        Succeeded(notification->QueryInterface(IKorvidNotification::IID,
                                               reinterpret_cast<void**>(korvid.Out())))) {
        int32_t code = 0;
        korvid->GetCode(&code);
        KorvidCodes.push_back(code);
    }
    return S_OK;
}

HResult TRecordingHost::RunProcess(const WideString& processName, const WideString& parameters,
                                   int32_t parameterBytes, int32_t) {
    Processes.push_back({processName.ToUtf8(), parameters.ToUtf8(), parameterBytes});
    return S_OK;
}

HResult TRecordingHost::LoadServer(const WideString& serverName, int32_t* loaded) {
    LoadedServers.push_back(serverName.ToUtf8());
    // The library stays loaded for the rest of the run, as a host keeps its
    // servers.
    std::string path = std::string(OSTREL_BINARY_DIR) + "/lib/libmorlix.so";
    *loaded =
        serverName.ToUtf8() == "Morlix" && dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) ? 1 : 0;
    return S_OK;
}

nlohmann::json StationBench(const std::string& configuration) {
    nlohmann::json bench = nlohmann::json::parse(R"({
      "deviceTypes": [
        {"name": "XC3S1500", "code": 101, "designators": ["FPGA_Q", "FPGA_X"]},
        {"name": "TSK3000", "code": 201, "designators": ["CPU"]},
        {"name": "LCMXO", "code": 301, "designators": ["CPLD"]}
      ],
      "boards": [
        {
          "portId": "USB0",
          "controller": {"designator": "NB3000"},
          "boardChain": [
            {"designator": "FPGA_Q", "type": "XC3S1500", "testResults": {"7": 1, "8": 2}}
          ],
          "softChain": [{"name": "MCU", "designator": "CPU", "type": "TSK3000"}]
        },
        {
          "portId": "USB1",
          "controller": {"designator": "NB3001"},
          "hardChain": [{"designator": "CPLD", "type": "LCMXO"}]
        }
      ]
    })");
    bench["boards"][0]["boardChain"][0]["parameters"]["QuendleConfiguration"] = configuration;
    return bench;
}

void StationTest::SetUp() {
    host_ = ComPtr<TRecordingHost>(new TRecordingHost());
    SetHostClient(host_.Get());
    UseBench(StationBench());
    ostrel_ = ComPtr<TOstrel>(new TOstrel(TPortalCacheLibrary::Default(), korvid_));
    connection_ = ostrel_->Portal().As<IPortalConnection>();
    SignInAndLoad(*ostrel_, "operator");
}

void StationTest::UseBench(const nlohmann::json& bench) {
    bench_.WriteBench(bench.dump());
    if (ComPtr<IKorvidWorkbench> workspace = korvid_.Workspace()) {
        ComPtr<IKorvidChainScanner> scanner;
        ASSERT_EQ(workspace->GetChainScanner(scanner.Out()), S_OK);
        ASSERT_EQ(scanner->SetScanning(false), S_OK);
        ASSERT_EQ(scanner->SetScanning(true), S_OK);
    }
}

void StationTest::TearDown() {
    SetHostClient(nullptr);
    if (connection_) {
        connection_->SignOut();
    }
}

std::vector<std::string> StationTest::Errors() const {
    return fakes_.Messages.TextsOf(FakeOperatorMessages::Kind::Error);
}

std::vector<TScanned> StationTest::Scanned() {
    std::vector<TScanned> boards;
    for (auto& board : Ostrel().ScannedBoards) {
        boards.push_back({Utf8(board, &IEPM_Board::GetUniqueID),
                          Utf8(board, &IEPM_Board::GetBoardKindName),
                          Utf8(board, &IEPM_Board::GetBoardBatchName)});
    }
    return boards;
}

void StationTest::LeaveStaleBoard() {
    ComPtr<IEPM_Board> stale = Ostrel().NewBoard();
    stale->SetUniqueID(W("STALE"));
    Ostrel().ScannedBoards.push_back(stale);
}

std::vector<nlohmann::json> StationTest::Journal(const std::string& event) const {
    std::vector<nlohmann::json> records = bench_.Journal();
    std::erase_if(records, [&](const nlohmann::json& record) { return record["event"] != event; });
    return records;
}

} // namespace ostrel::testing
