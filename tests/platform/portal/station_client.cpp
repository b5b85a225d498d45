// portal_station_client: a station process for the portal tests and the
// benchmark. It reaches the server the way the station does, through the
// cache library found by the EPM automatic manager.
//
//   portal_station_client ADDRESS USER PASSWORD add-results UNIQUE_ID COUNT [on-signal]
//     stores COUNT "Pass" results for the board, as a station of its own
//     (a GUID made of the process id), and prints "ok GUID" for each
//     acknowledged one; "failed MESSAGE" and exit status 1 on the first
//     failure. With on-signal it signs in, finds the test and the board, then
//     prints "ready" and waits for SIGUSR1 before the first insert (the
//     benchmark times the inserts alone).
//   portal_station_client ADDRESS USER PASSWORD load-classes [names]
//     signs in (a failure is printed, not fatal), loads the production classes
//     and prints "ready R offline O kinds N"; with names then also "names "
//     and the board kinds' names in list order, joined by commas.
#include "production/auto_manager_epm.h"
#include "production/ostrel.h"
#include "tests/support/wide_text.h"

#include <cstdio>
#include <signal.h>
#include <string>
#include <unistd.h>

using namespace ostrel;

namespace {

using ostrel::testing::W;

struct TCallbackResult {
    std::string Message;
    ComPtr<IPRT_Result> Result;
    void operator()(const WideString& message, IPRT_Result* result) {
        Message = message.ToUtf8();
        Result = ComPtr<IPRT_Result>(result);
    }
    bool Succeeded() const {
        uint8_t success = 0;
        return Result && ::ostrel::Succeeded(Result->GetSuccess(&success)) && success == 1;
    }
};

int AddResults(TAutoManager_EPM& manager, const std::string& uniqueId, int count, bool onSignal) {
    manager.RequestClasses(W("EPM_Test"), 1);
    ComPtr<IEPM_Test> test;
    manager.GetClassInfo()->GetTestsItem(0, test.Out());
    WideString testGuid;
    test->GetGUID(&testGuid);

    TCallbackResult details;
    manager.ManualCache()->QueryBoardDetails(1, W(uniqueId), MakePortalCallback(details));
    ComPtr<IEPM_Board> board;
    details.Result.As<IEPM_BoardDetails>()->GetBoardsItem(0, board.Out());
    WideString boardGuid;
    board->GetGUID(&boardGuid);

    if (onSignal) {
        // SIGUSR1 is blocked since the start, so one sent before the wait
        // stays pending.
        std::printf("ready\n");
        std::fflush(stdout);
        sigset_t go;
        sigemptyset(&go);
        sigaddset(&go, SIGUSR1);
        int signal = 0;
        sigwait(&go, &signal);
    }
    char station[48];
    std::snprintf(station, sizeof station, "{57A71040-0000-4000-8000-%012X}",
                  static_cast<unsigned>(getpid()));
    for (int i = 0; i < count; ++i) {
        ComPtr<IEPM_TestResult> result = manager.NewTestResult();
        result->SetStationGUID(W(station));
        result->SetStationName(W(std::string("station ") + station));
        result->SetTestGUID(testGuid);
        result->SetBoardGUID(boardGuid);
        result->SetTestResult(W("Pass"));
        TCallbackResult answer;
        HResult status =
            manager.ManualCache()->AddTestResult(1, result.Get(), MakePortalCallback(answer));
        if (Failed(status) || !answer.Succeeded()) {
            std::printf("failed %s\n", answer.Message.c_str());
            return 1;
        }
        WideString guid;
        answer.Result.As<IResult_AddUpdate>()->GetGUID(&guid);
        std::printf("ok %s\n", guid.ToUtf8().c_str());
        std::fflush(stdout);
    }
    return 0;
}

int LoadClasses(TAutoManager_EPM& manager, bool names) {
    try {
        manager.RequestClasses(W(kProductionClasses), 1);
    } catch (const std::exception& failure) {
        std::printf("request failed %s\n", failure.what());
    }
    bool offline = false;
    TDateTime fetchedAt = 0;
    manager.Portal().As<IPortalConnection>()->GetClassInfoOrigin(&offline, &fetchedAt);
    std::printf("ready %d offline %d kinds %d\n", manager.IsCacheReady() ? 1 : 0, offline ? 1 : 0,
                manager.BoardKindsCount());
    if (names) {
        std::string joined;
        for (int32_t i = 0; i < manager.BoardKindsCount(); ++i) {
            WideString name;
            manager.GetBoardKindsItem(i)->GetBoardKindName(&name);
            joined += (i > 0 ? "," : "") + name.ToUtf8();
        }
        std::printf("names %s\n", joined.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: see the top of station_client.cpp\n");
        return 2;
    }
    sigset_t go;
    sigemptyset(&go);
    sigaddset(&go, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &go, nullptr);
    auto* manager = new TAutoManager_EPM();
    ComPtr<IAutoManager_EPM> owner(manager);
    WideString message;
    HResult signedIn = manager->Portal().As<IPortalConnection>()->SignIn(W(argv[1]), W(argv[2]),
                                                                         W(argv[3]), &message);
    std::string command = argv[4];
    if (command == "load-classes" && (argc == 5 || argc == 6)) {
        bool names = argc == 6 && std::string(argv[5]) == "names";
        if (argc == 6 && !names) {
            return 2;
        }
        if (Failed(signedIn)) {
            std::printf("sign-in failed %s\n", message.ToUtf8().c_str());
        }
        return LoadClasses(*manager, names);
    }
    if (Failed(signedIn)) {
        std::printf("failed %s\n", message.ToUtf8().c_str());
        return 1;
    }
    if (command == "add-results" && (argc == 7 || argc == 8)) {
        bool onSignal = argc == 8 && std::string(argv[7]) == "on-signal";
        if (argc == 8 && !onSignal) {
            return 2;
        }
        return AddResults(*manager, argv[5], std::stoi(argv[6]), onSignal);
    }
    return 2;
}
