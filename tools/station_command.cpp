// ostrel-tool station run: the station's automatic production run without a
// window. Signs in to the portal, loads the production data, scans the board
// chain as "Scan Quendles" does, builds the chosen board's programme and runs
// its automatic elements, then confirms the results with the server.
#include "board_control/memory_run_station.h"
#include "board_control/production_run.h"
#include "production/host_client.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "tools/command_host.h"
#include "tools/commands.h"
#include "tools/password_input.h"

#include <iostream>

namespace ostrel::tool {

namespace {
constexpr int kExitNoBoard = 3;

constexpr const char* kUsage =
    "usage: ostrel-tool station run --portal HOST:PORT --user NAME [--password-file FILE]\n"
    "                               [--board UNIQUEID]\n"
    "run  signs in to the portal (the password is the first line of FILE, else of\n"
    "     the standard input), loads the production data, scans the board chain,\n"
    "     builds the programme of the board UNIQUEID (else of the chain's first\n"
    "     board) and runs its automatic elements as the station's \"Run Automatic\n"
    "     Production Steps\" does, then confirms the results with the server.\n"
    "     Prints a line for each element as it goes: stage index, element index,\n"
    "     kind, description and result mark, separated by tabs; then\n"
    "     \"summary: N passed, N failed\".\n"
    "The FPGA bench is the station's (OSTREL_BENCH), the 1-Wire port the\n"
    "driver's default port (OSTREL_ONEWIRE_PORT); the station's options keep\n"
    "their defaults.\n"
    "Exit status: 0 every automatic element passed, 1 the run stopped at a\n"
    "failure, 2 usage, sign-in or portal errors, 3 no board found.\n";

struct TRunOptions {
    std::string Portal;
    std::string User;
    std::string PasswordFile;
    std::string Board;
};

TRunOptions ParseRunOptions(const TArguments& args) {
    TRunOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--portal") {
            options.Portal = TakeValue(args, i);
        } else if (args[i] == "--user") {
            options.User = TakeValue(args, i);
        } else if (args[i] == "--password-file") {
            options.PasswordFile = TakeValue(args, i);
        } else if (args[i] == "--board") {
            options.Board = TakeValue(args, i);
        } else {
            throw EUsageError("unknown argument " + args[i]);
        }
    }
    if (options.Portal.empty() || options.User.empty()) {
        throw EUsageError("--portal and --user are needed");
    }
    return options;
}

// Signs in and loads the production data; false, told, when either fails.
bool SignInAndLoad(TOstrel& controller, const TRunOptions& options) {
    ComPtr<IPortalConnection> connection = controller.Portal().As<IPortalConnection>();
    WideString message;
    if (!connection || Failed(connection->SignIn(
                           WideString::FromUtf8(options.Portal), WideString::FromUtf8(options.User),
                           WideString::FromUtf8(ReadPassword(options.PasswordFile)), &message))) {
        std::cerr << "ostrel-tool station: sign-in failed: " << message.ToUtf8() << "\n";
        return false;
    }
    try {
        controller.LoadProductionData(1);
    } catch (const std::exception& error) {
        std::cerr << "ostrel-tool station: the production data did not load: " << error.what()
                  << "\n";
        return false;
    }
    if (!controller.IsCacheReady()) {
        std::cerr << "ostrel-tool station: the production data did not load\n";
        return false;
    }
    return true;
}

// The scanned board to run: the one named, else the chain's first.
ComPtr<IEPM_Board> ChooseBoard(TOstrel& controller, const std::string& uniqueId) {
    if (controller.ScannedBoards.empty()) {
        return {};
    }
    return uniqueId.empty() ? controller.ScannedBoards.front()
                            : controller.FindScannedBoardByUniqueID(WideString::FromUtf8(uniqueId));
}

int RunStationRun(const TArguments& args) {
    TRunOptions options = ParseRunOptions(args);
    ComPtr<TCommandHost> host(new TCommandHost);
    SetHostClient(host.Get());
    struct TClientScope {
        ~TClientScope() { SetHostClient(nullptr); }
    } clientScope;
    ComPtr<TOstrel> owner(new TOstrel());
    TOstrel& controller = *owner;
    if (!SignInAndLoad(controller, options)) {
        return kExitUsage;
    }
    TMemoryRunStation station(controller);
    if (controller.ReadBoardChain()) {
        controller.FillScannedBoardsGrid(station.Boards());
        controller.LoadRegisteredBoards();
        controller.MergeRegisteredBoards(station.Boards());
    }
    ComPtr<IEPM_Board> board = ChooseBoard(controller, options.Board);
    if (!board) {
        std::cerr << "ostrel-tool station: no board found"
                  << (options.Board.empty() ? "" : " with the unique ID " + options.Board) << "\n";
        return kExitNoBoard;
    }
    station.FocusBoard(Text(board, &IEPM_Board::GetUniqueID));
    station.BuildProgramme(
        controller.FindBoardKindByGUID(Text(board, &IEPM_Board::GetBoardKindGUID)).Get(),
        board.Get());

    TProductionRun run(controller, station.Tests(), station);
    run.OnElementDone = [](const TRunElementReport& report) {
        std::cout << report.StageIndex << "\t" << report.ElementIndex << "\t" << report.Kind << "\t"
                  << report.Description << "\t" << report.Mark << std::endl;
    };
    TRunSummary summary = run.Run();
    std::cout << "summary: " << summary.Passed << " passed, " << summary.Failed << " failed\n";
    return !summary.Stopped && summary.Passed == summary.Automatic ? kExitOk : kExitFailure;
}
} // namespace

int RunStation(const TArguments& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? kExitUsage : kExitOk;
    }
    if (args[0] != "run") {
        std::cerr << kUsage;
        return kExitUsage;
    }
    if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    return RunStationRun(args);
}

} // namespace ostrel::tool
