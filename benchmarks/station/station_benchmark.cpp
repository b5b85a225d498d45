// station_benchmark: how fast the test station shows a test programme, run
// by hand, offscreen.
//
//   QT_QPA_PLATFORM=offscreen station_benchmark FOLDER
//
// Serves the database in FOLDER (the demonstration database is made there
// when there is none), signs in as the operator and loads the production
// classes; adds to the loaded class info a kind "QB-BENCH" of 50 stages of 20
// elements, each with its own test, and two scanned boards of it, the first
// with 10,000 results. Then, on the real form, measures (median and 99th
// percentile over 200 runs each):
//   (a) from the carriage return of the scanned kind name in the barcode edit
//       to the programme painted;
//   (b) from a click on the other board's row in the boards grid to its
//       programme painted, the boards frame's 300 ms wait left out (the
//       frame's timer runs on a fake clock that is moved on at once).
#include "api/host/client.h"
#include "benchmarks/bench_programme.h"
#include "benchmarks/station/bench_sign_in.h"
#include "common/com/com_object.h"
#include "common/testing/fake_services.h"
#include "production/ostrel.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/production_boards_frame.h"
#include "station/production_test_form.h"
#include "station/production_tests_frame.h"
#include "station/tree_grid_row.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_server.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace ostrel;
using namespace ostrel::benchmarks;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kResults = 10000;
constexpr int kRuns = 200;

double Milliseconds(SteadyClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// The signed-in state as the host reports it: always signed in.
class TSignedInPortal : public TComObject<IHostPortal> {
public:
    HResult GetSignedIn(bool* signedIn) override {
        *signedIn = true;
        return S_OK;
    }
    HResult SignIn(int32_t, int32_t, int32_t) override { return S_OK; }
    HResult GetUserName(WideString* name) override {
        *name = W("operator");
        return S_OK;
    }
};

class THost : public TComObject<IClient> {
public:
    HResult GetMainWindowHandle(TWindowHandle*) override { return E_NOTIMPL; }
    HResult BroadcastNotification(INotification*) override { return S_OK; }
    HResult GetOptionsReader(const WideString&, int32_t, IOptionsReader**) override {
        return E_NOTIMPL;
    }
    HResult GetOptionsWriter(const WideString&, IOptionsWriter**) override { return E_NOTIMPL; }
    HResult GetPortalConnection(IHostPortal** connection) override {
        *connection = ComPtr<IHostPortal>(Portal.Get()).Detach();
        return S_OK;
    }
    HResult GetRecordEditingMode(bool* enabled) override {
        *enabled = false;
        return S_OK;
    }
    HResult RunProcess(const WideString&, const WideString&, int32_t, int32_t) override {
        return E_NOTIMPL;
    }
    HResult LoadServer(const WideString&, int32_t*) override { return E_NOTIMPL; }
    HResult RegisterPeriodicCall(IPeriodicCallback*, int32_t, int32_t, int32_t*) override {
        return E_NOTIMPL;
    }
    HResult UnregisterPeriodicCall(int32_t) override { return E_NOTIMPL; }
    HResult GetImmediateRelease(bool*) override { return E_NOTIMPL; }
    HResult GetCommandTarget(ICommandTarget**) override { return E_NOTIMPL; }

    ComPtr<TSignedInPortal> Portal{new TSignedInPortal};
};

// The kind, its tests, stages and elements into the loaded class info; two
// scanned boards of it, the first with the results.
void AddProgramme(TOstrel& ostrel) {
    ComPtr<IEPM_ClassInfo> info = ostrel.GetClassInfo();
    auto kind = NewRecord<TEPM_BoardKind>();
    kind->SetGUID(BenchGuid(1, 1));
    kind->SetBoardKindName(W("QB-BENCH"));
    info->AddBoardKindsItem(kind.Get());
    std::vector<WideString> tests = benchmarks::AddBenchStages(*info);
    for (unsigned b = 1; b <= 2; ++b) {
        ComPtr<IEPM_Board> board = ostrel.NewBoard();
        board->SetGUID(BenchGuid(2, b));
        board->SetUniqueID(W("BENCH000000000" + std::to_string(b)));
        board->SetBoardKindGUID(BenchGuid(1, 1));
        board->SetBoardKindName(W("QB-BENCH"));
        ostrel.ScannedBoards.push_back(board);
    }
    for (int r = 0; r < kResults; ++r) {
        auto result = NewRecord<TEPM_TestResult>();
        result->SetGUID(BenchGuid(6, static_cast<unsigned>(r)));
        result->SetTestGUID(tests[static_cast<size_t>(r) % tests.size()]);
        result->SetBoardGUID(BenchGuid(2, 1));
        result->SetInstanceName(W("TR-" + std::to_string(r)));
        result->SetOperatorName(W("operator"));
        result->SetTestResult(W(r % 7 == 0 ? "Fail" : "Pass"));
        result->SetLastModifiedDate(46000.0 + r / 1440.0);
        ostrel.BoardResults.push_back(result);
    }
}

void Report(const char* what, const std::vector<double>& times) {
    std::printf("%s: median %.2f ms, p99 %.2f ms, fastest %.2f ms over %zu runs\n", what,
                Percentile(times, 0.5), Percentile(times, 0.99), Percentile(times, 0),
                times.size());
}

int Run(const std::filesystem::path& folder) {
    testing::TTestServer server(folder);
    ComPtr<TOstrel> ostrel(new TOstrel());
    if (!SignInAndLoad(*ostrel, server)) {
        return 1;
    }
    AddProgramme(*ostrel);

    testing::FakeServices services;
    ComPtr<THost> host(new THost);
    TProductionTestForm form(host.Get(), *ostrel, nullptr);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the form was not shown\n");
        return 1;
    }
    QApplication::processEvents();
    TBandedTreeGrid& tests = *form.TestsFrame()->MainGrid();
    auto painted = [&] {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    };

    auto* barcode = form.findChild<QLineEdit*>("Edit_ScannedBarcode");
    std::vector<double> scans;
    for (int run = 0; run < kRuns; ++run) {
        barcode->setText("QB-BENCH");
        painted();
        auto start = SteadyClock::now();
        QTest::keyClick(barcode, Qt::Key_Return);
        painted();
        scans.push_back(Milliseconds(SteadyClock::now() - start));
    }
    if (tests.RowCount() != kStages) {
        std::fprintf(stderr, "the scanned kind's programme was not shown\n");
        return 1;
    }
    Report("(a) scanned kind, carriage return to programme shown", scans);

    TBandedTreeGrid& boards = *form.BoardsFrame()->MainGrid();
    ostrel->FillScannedBoardsGrid(boards);
    boards.View()->EnsureSorted();
    auto rowCenter = [&](int index) {
        auto* row = dynamic_cast<TTreeGridRow*>(boards.Row(index));
        QRect rect = boards.View()->visualItemRect(row);
        return QPoint(boards.View()->header()->sectionSize(0) / 2, rect.center().y());
    };
    std::vector<double> focusChanges;
    size_t resultRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QPoint at = rowCenter(run % 2);
        painted();
        auto start = SteadyClock::now();
        QTest::mouseClick(boards.View()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        auto clicked = SteadyClock::now();
        services.Clock.Advance(TProductionBoardsFrame::kUpdateTestGridInterval);
        auto ticked = SteadyClock::now();
        painted();
        focusChanges.push_back(Milliseconds(clicked - start) +
                               Milliseconds(SteadyClock::now() - ticked));
        if (run % 2 == 0) {
            for (int s = 0; s < tests.RowCount(); ++s) {
                for (int e = 0; e < tests.Row(s)->ChildCount(); ++e) {
                    resultRows += static_cast<size_t>(tests.Row(s)->Child(e)->ChildCount());
                }
            }
        }
    }
    if (resultRows == 0) {
        std::fprintf(stderr, "the boards' programmes were not shown\n");
        return 1;
    }
    std::printf("(b) %zu result rows shown for the board with results\n", resultRows / (kRuns / 2));
    Report("(b) boards grid focus change to programme shown (timer wait left out)", focusChanges);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: station_benchmark FOLDER\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::filesystem::path cacheHome = testing::MakeTemporaryFolder("station-benchmark");
    setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
    int status = Run(argv[1]);
    std::filesystem::remove_all(cacheHome);
    return status;
}
