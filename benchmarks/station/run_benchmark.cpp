// run_benchmark: the automatic production run without a window, run by hand.
//
//   run_benchmark FOLDER
//
// Serves the database in FOLDER (the demonstration database is made there
// when there is none), signs in as the operator and loads the production
// classes; adds to the loaded class info a kind of 10 stages of 20 elements,
// each a "record test results" element asking the demonstration bench's BIST
// device for its test 1 (which passes at once), with a test of its own that
// the portal also holds. The run works for the registered demonstration board
// 0900000A1B2C3D01. Measures, over 5 runs of the 200 elements:
//   (a) the run's wall time per element, the confirmation at its end included;
//   (b) one result's round trip to the server (RecordTestResult alone, 200
//       times), per result;
//   (c) (a) less (b): the run's own time per element beyond the round trips;
//   (d) the processor time of the run's thread per element.
// Medians are reported; the goal for (c) is under 2 ms.
#include "benchmarks/bench_programme.h"
#include "benchmarks/station/bench_sign_in.h"
#include "board_control/memory_run_station.h"
#include "board_control/production_run.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "tests/platform/fpga/bench_test_support.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <time.h>

using namespace ostrel;
using namespace ostrel::benchmarks;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kRunStages = 10;
constexpr int kRuns = 5;
constexpr const char* kBoard = "0900000A1B2C3D01";

double Milliseconds(SteadyClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The kind and its elements into the loaded class info, the tests also into
// the portal's database; the elements ask the BIST device for test 1.
std::vector<WideString> AddProgramme(TOstrel& ostrel, const testing::TTestServer& server) {
    ComPtr<IEPM_ClassInfo> info = ostrel.GetClassInfo();
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetGUID(BenchGuid(1, 1));
    kind->SetBoardKindName(W("QB-RUN"));
    info->AddBoardKindsItem(kind.Get());
    std::vector<WideString> tests = AddBenchStages(*info, kRunStages);
    for (size_t n = 0; n < tests.size(); ++n) {
        ComPtr<IEPM_TestElement> element =
            ostrel.FindTestElementByGUID(BenchGuid(5, static_cast<unsigned>(n)));
        element->SetKind(TestElementKind::eTestElement_RecordTestResults);
        element->SetDownloadDevice_Board(W("BIST"));
        element->SetTestIdentifier(1);
        testing::QueryDatabase(server.Database(),
                               "INSERT OR IGNORE INTO EPM_Test (GUID, TestClassName) VALUES ('" +
                                   tests[n].ToUtf8() + "', 'Run " + std::to_string(n) + "')");
    }
    return tests;
}

int Run(const std::filesystem::path& folder) {
    testing::TTemporaryBench bench;
    bench.UseFile(OSTREL_DEMO_BENCH);
    testing::TBenchLibraries libraries;
    testing::TTemporaryPort port;
    testing::TTestServer server(folder);
    ComPtr<TOstrel> ostrel(new TOstrel());
    if (!SignInAndLoad(*ostrel, server)) {
        return 1;
    }
    std::vector<WideString> tests = AddProgramme(*ostrel, server);

    TMemoryRunStation station(*ostrel);
    ostrel->AddScannedBoard(kBoard, "QB-KX2", "C", "1");
    ostrel->FillScannedBoardsGrid(station.Boards());
    ostrel->LoadRegisteredBoards();
    ostrel->MergeRegisteredBoards(station.Boards());
    ComPtr<IEPM_Board> board = ostrel->FindScannedBoardByUniqueID(W(kBoard));
    if (!board || Text(board, &IEPM_Board::GetGUID).Empty()) {
        std::fprintf(stderr, "the demonstration board is not registered\n");
        return 1;
    }
    board->SetBoardKindGUID(BenchGuid(1, 1));

    std::vector<double> wall;
    std::vector<double> processor;
    for (int run = 0; run < kRuns; ++run) {
        station.FocusBoard(W(kBoard));
        station.BuildProgramme(ostrel->FindBoardKindByGUID(BenchGuid(1, 1)).Get(), board.Get());
        TProductionRun production(*ostrel, station.Tests(), station);
        double cpu = ThreadMilliseconds();
        auto start = SteadyClock::now();
        TRunSummary summary = production.Run();
        wall.push_back(Milliseconds(SteadyClock::now() - start) / summary.Automatic);
        processor.push_back((ThreadMilliseconds() - cpu) / summary.Automatic);
        if (summary.Passed != static_cast<int>(tests.size()) || summary.Stopped) {
            std::fprintf(stderr, "run %d: %d of %zu elements passed\n", run, summary.Passed,
                         tests.size());
            return 1;
        }
    }

    std::vector<double> roundTrips;
    for (int run = 0; run < kRuns; ++run) {
        auto start = SteadyClock::now();
        for (const WideString& guid : tests) {
            if (!ostrel->RecordTestResult(ostrel->FindTestByGUID(guid).Get(), board.Get(),
                                          W("Pass"))) {
                std::fprintf(stderr, "a result was refused\n");
                return 1;
            }
        }
        roundTrips.push_back(Milliseconds(SteadyClock::now() - start) /
                             static_cast<double>(tests.size()));
    }
    double perElement = Median(wall);
    double roundTrip = Median(roundTrips);
    std::printf("%zu automatic elements, %d runs (medians)\n", tests.size(), kRuns);
    std::printf("(a) run, wall time per element: %.3f ms\n", perElement);
    std::printf("(b) one result's round trip: %.3f ms\n", roundTrip);
    std::printf("(c) run's own time per element beyond the round trips: %.3f ms\n",
                perElement - roundTrip);
    std::printf("(d) processor time of the run's thread per element: %.3f ms\n", Median(processor));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: run_benchmark FOLDER\n");
        return 2;
    }
    return Run(argv[1]);
}
