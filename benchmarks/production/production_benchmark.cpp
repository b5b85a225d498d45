// production_benchmark: the production controller against a real portal, run
// by hand.
//
//   production_benchmark FOLDER
//
// Serves the database in FOLDER (the demonstration database is made there
// when there is none; portal_benchmark grows one to a million boards), signs
// in as the operator, loads the production classes and measures:
//   (a) UpdateTestProgram into the in-memory grid for a kind of 50 stages of
//       20 elements, each element with its own test, and a board with 10,000
//       results, added to the loaded class info and to BoardResults: median
//       and 99th percentile over 500 rebuilds;
//   (b) LoadRegisteredBoards of 8 random boards of the database, beside one
//       round trip (the board details of an unknown unique identifier through
//       the cache): median and 99th percentile over 2,000 of each, taken in
//       turn.
// PRODUCTION_BENCHMARK_PARTS ("a" or "b") runs one of the parts only.
#include "benchmarks/bench_programme.h"
#include "common/memory_tree_grid.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <time.h>

using namespace ostrel;
using namespace ostrel::benchmarks;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kResults = 10000;
constexpr int kRebuilds = 500;
constexpr int kLoads = 2000;
constexpr int kBoardsPerLoad = 8;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Processor time of this thread: on a machine shared with other work the
// wall time of a rebuild also holds the time it waited for a processor.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// The parts to run: both, or those named in PRODUCTION_BENCHMARK_PARTS.
bool Wanted(const char* part) {
    const char* parts = std::getenv("PRODUCTION_BENCHMARK_PARTS");
    return parts == nullptr || std::string_view(parts).find(part) != std::string_view::npos;
}

struct TProgramme {
    ComPtr<IEPM_BoardKind> Kind;
    ComPtr<IEPM_Board> Board;
};

// The bench programme (AddBenchStages); the board's results go round the tests a minute apart,
// every 97th dated like the one before it.
TProgramme AddProgramme(TOstrel& ostrel) {
    ComPtr<IEPM_ClassInfo> info = ostrel.GetClassInfo();
    TProgramme programme{NewRecord<TEPM_BoardKind>(), NewRecord<TEPM_Board>()};
    programme.Kind->SetGUID(BenchGuid(1, 1));
    programme.Kind->SetBoardKindName(W("QB-BENCH"));
    programme.Board->SetGUID(BenchGuid(2, 1));
    programme.Board->SetBoardKindGUID(BenchGuid(1, 1));
    std::vector<WideString> tests = benchmarks::AddBenchStages(*info);
    for (int r = 0; r < kResults; ++r) {
        auto result = NewRecord<TEPM_TestResult>();
        result->SetGUID(BenchGuid(6, static_cast<unsigned>(r)));
        result->SetTestGUID(tests[static_cast<size_t>(r) % tests.size()]);
        result->SetBoardGUID(BenchGuid(2, 1));
        result->SetInstanceName(W("TR-" + std::to_string(r)));
        result->SetOperatorName(W("operator"));
        result->SetTestResult(W(r % 7 == 0 ? "Fail" : "Pass"));
        result->SetLastModifiedDate(46000.0 + r / 1440.0 - (r % 97 == 0 ? 1.0 / 1440 : 0.0));
        ostrel.BoardResults.push_back(result);
    }
    return programme;
}

void MeasureProgramme(TOstrel& ostrel) {
    TProgramme programme = AddProgramme(ostrel);
    TMemoryTreeGrid grid;
    TColor color;
    std::string text;
    TTestCounters counters;
    auto rebuild = [&] {
        return ostrel.UpdateTestProgram(grid, programme.Board.Get(), false, color, text, counters,
                                        programme.Kind.Get());
    };
    if (!rebuild() || grid.RowCount() != kStages) {
        std::fprintf(stderr, "the programme was not built\n");
        std::exit(1);
    }
    // The operator's focus on an element in the middle, found again by each
    // rebuild.
    grid.FocusRow(grid.Row(kStages / 2)->Child(kElementsPerStage / 2));
    std::vector<double> times;
    std::vector<double> processorTimes;
    for (int i = 0; i < kRebuilds; ++i) {
        auto start = Clock::now();
        double processorStart = ThreadMilliseconds();
        rebuild();
        processorTimes.push_back(ThreadMilliseconds() - processorStart);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    int elementRows = 0;
    int resultRows = 0;
    for (int i = 0; i < grid.RowCount(); ++i) {
        ITreeGridRow* stage = grid.Row(i);
        elementRows += stage->ChildCount();
        for (int j = 0; j < stage->ChildCount(); ++j) {
            resultRows += stage->Child(j)->ChildCount();
        }
    }
    std::printf("(a) UpdateTestProgram, %d stage rows, %d element rows, %d result rows (%d "
                "elements loaded in all): median %.2f ms, p99 %.2f ms (processor time median "
                "%.2f ms, p99 %.2f ms, fastest %.2f ms) over %d rebuilds; \"%s\"\n",
                grid.RowCount(), elementRows, resultRows, ostrel.TestElementsCount(),
                Percentile(times, 0.5), Percentile(times, 0.99), Percentile(processorTimes, 0.5),
                Percentile(processorTimes, 0.99), Percentile(processorTimes, 0), kRebuilds,
                text.c_str());
}

// kLoads sets of kBoardsPerLoad different unique identifiers of boards in
// the database, chosen at random.
std::vector<std::vector<std::string>> PickBoards(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", database.c_str());
        std::exit(1);
    }
    sqlite3_stmt* last = nullptr;
    sqlite3_prepare_v2(db, "SELECT MAX(Id) FROM EPM_Board", -1, &last, nullptr);
    sqlite3_step(last);
    const int64_t maxId = sqlite3_column_int64(last, 0);
    sqlite3_finalize(last);
    if (maxId < kBoardsPerLoad * 2) {
        std::fprintf(stderr, "the database holds too few boards; grow it with portal_benchmark\n");
        std::exit(1);
    }
    sqlite3_stmt* pick = nullptr;
    sqlite3_prepare_v2(db, "SELECT UniqueID FROM EPM_Board WHERE Id >= ? ORDER BY Id LIMIT 1", -1,
                       &pick, nullptr);
    std::mt19937_64 random(20261213);
    std::uniform_int_distribution<int64_t> id(1, maxId);
    std::vector<std::vector<std::string>> sets(kLoads);
    for (auto& set : sets) {
        std::set<std::string> chosen;
        while (chosen.size() < kBoardsPerLoad) {
            sqlite3_bind_int64(pick, 1, id(random));
            if (sqlite3_step(pick) == SQLITE_ROW) {
                chosen.insert(reinterpret_cast<const char*>(sqlite3_column_text(pick, 0)));
            }
            sqlite3_reset(pick);
        }
        set.assign(chosen.begin(), chosen.end());
        std::shuffle(set.begin(), set.end(), random);
    }
    sqlite3_finalize(pick);
    sqlite3_close(db);
    return sets;
}

void MeasureRegisteredBoards(TOstrel& ostrel, const std::filesystem::path& database) {
    std::vector<std::vector<std::string>> sets = PickBoards(database);
    std::vector<double> loads;
    std::vector<double> roundTrips;
    // The station's own share of a load: the request and the reading of the
    // answer into records, without the wait for the server.
    std::vector<double> loadProcessorTimes;
    size_t boardsFound = 0;
    size_t resultsFound = 0;
    for (const auto& set : sets) {
        ostrel.ScannedBoards.clear();
        for (const auto& uniqueId : set) {
            ComPtr<IEPM_Board> board = ostrel.NewBoard();
            board->SetUniqueID(W(uniqueId));
            ostrel.ScannedBoards.push_back(board);
        }
        auto start = Clock::now();
        double processorStart = ThreadMilliseconds();
        ostrel.LoadRegisteredBoards();
        loadProcessorTimes.push_back(ThreadMilliseconds() - processorStart);
        loads.push_back(Milliseconds(Clock::now() - start));
        boardsFound += ostrel.RegisteredBoards.size();
        resultsFound += ostrel.BoardResults.size();

        start = Clock::now();
        ostrel.FetchBoardDetails({"0000000000000000"});
        roundTrips.push_back(Milliseconds(Clock::now() - start));
    }
    const double count = static_cast<double>(sets.size());
    std::printf("(b) LoadRegisteredBoards of %d boards: median %.2f ms, p99 %.2f ms (station "
                "processor time median %.2f ms; %.2f boards and %.1f results per load); one round "
                "trip (board details of an unknown id): median %.2f ms, p99 %.2f ms; over %d of "
                "each\n",
                kBoardsPerLoad, Percentile(loads, 0.5), Percentile(loads, 0.99),
                Percentile(loadProcessorTimes, 0.5), static_cast<double>(boardsFound) / count,
                static_cast<double>(resultsFound) / count, Percentile(roundTrips, 0.5),
                Percentile(roundTrips, 0.99), kLoads);
}

// Serves the folder's database, signs in, loads the production classes and
// runs the parts asked for; the process's exit status.
int Run(const std::filesystem::path& folder) {
    testing::TTestServer server(folder);
    ComPtr<TOstrel> ostrel(new TOstrel());
    ComPtr<IPortalConnection> connection = ostrel->Portal().As<IPortalConnection>();
    if (!connection) {
        std::fprintf(stderr, "the portal cache library was not found\n");
        return 1;
    }
    WideString message;
    if (connection->SignIn(W(server.Address()), W("operator"), W(server.Password("operator")),
                           &message) != S_OK) {
        std::fprintf(stderr, "sign-in failed: %s\n", message.ToUtf8().c_str());
        return 1;
    }
    auto start = Clock::now();
    ostrel->LoadProductionData(1);
    if (!ostrel->IsCacheReady()) {
        std::fprintf(stderr, "the production classes did not load\n");
        return 1;
    }
    std::printf("production classes loaded in %.0f ms\n", Milliseconds(Clock::now() - start));
    if (Wanted("a")) {
        MeasureProgramme(*ostrel);
    }
    if (Wanted("b")) {
        MeasureRegisteredBoards(*ostrel, server.Database());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: production_benchmark FOLDER\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The cache library's offline copy of the class info goes to a folder of
    // this run, not to the served folder.
    std::filesystem::path cacheHome = testing::MakeTemporaryFolder("production-benchmark");
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    int status = Run(argv[1]);
    std::filesystem::remove_all(cacheHome);
    return status;
}
