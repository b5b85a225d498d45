// portal_benchmark: the portal under load, run by hand.
//
//   portal_benchmark FOLDER [BOARDS RESULTS ELEMENTS]
//
// Builds (once; kept in FOLDER) a demonstration database grown by bulk SQL to
// BOARDS boards (default 1,000,000), RESULTS test results (10,000,000) and
// ELEMENTS extra test elements (10,000), starts epm-server on it and measures:
//   (a) board details of 8 random unique identifiers through the cache
//       library: median and 99th percentile over 2,000 queries, after 500
//       queries of other boards that the server's start-up slows;
//   (b) acknowledged test-result inserts per second, 8 station processes
//       each adding 500 results at once to a board of its own (drawn at
//       random among the grown ones): start-up and sign-in included, and
//       the inserts alone (every station signed in before the clock starts);
//   (c) RequestClasses of the production classes to a ready class info,
//       beside parsing the same answer text alone: a full load (the cache
//       holds no answer for these classes) and a reload that the server
//       answers "not modified" (the definitions are unchanged);
//   (d) the yield report of every board kind over the year the grown
//       results are dated in, read from the yield counters by the store
//       opened beside the server: median and 99th percentile over 200
//       reports;
// and the database size per million test results (the pages in use; pages
// left free, for example by an upgrade, are reused by later writes). The
// bulk SQL does not count the results it adds into the yield counters: the
// grown database is left as the schema version before the counters had it,
// and the server fills them from the results when it opens it (the time of
// that upgrade is printed).
// Then the same on PostgreSQL: a copy of the demonstration database on a
// private PostgreSQL server (tests/support/private-postgres.sh) grown to the
// same data, made afresh every run; (b) there runs 16 stations over two
// servers on the one database.
// PORTAL_BENCHMARK_PARTS ("a", "bc", ...) runs some of the parts only;
// PORTAL_BENCHMARK_STORES ("sqlite", "postgres") one of the stores only.
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "platform/portal/server/pg_store.h"
#include "platform/portal/server/sqlite_schema.h"
#include "platform/portal/server/sqlite_store.h"
#include "platform/portal/server/yield_tables.h"
#include "production/auto_manager_epm.h"
#include "production/ostrel.h"
#include "tests/support/test_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <thread>

using namespace ostrel;
using Clock = std::chrono::steady_clock;

namespace {

// The grown results are dated over the year from this day on.
constexpr TDateTime kGrownFrom = 45000;

// The schema versions before the yield counters.
constexpr int kSqliteVersionBeforeCounters = 2;
constexpr int kPgVersionBeforeCounters = 1;

// Drops the yield counters and the tables of the schema steps after them
// (the same names on both stores), so that the server fills the counters
// from every result when it opens the database next.
std::string DropYieldCountersSql() {
    std::string sql;
    for (const auto& table : YieldTables()) {
        sql += "DROP TABLE " + std::string(table.Name) + ";\n";
    }
    return sql + "DROP TABLE WrongPasswords;\nDROP TABLE DatabaseIdentity;\n";
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "SQL failed: %s\n", error);
        std::exit(1);
    }
}

std::string Numbers(long count) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count) + ") ";
}

// The first column of the first row of a query, as an integer.
long long QueryNumber(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    long long number = 0;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        number = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return number;
}

// Boards "1000" + 12 hex digits of their number; results spread over the
// boards (result i on board i * 7919 mod BOARDS, so each board's results came
// far apart in time), dated over a year and stored by 8 stations in turn,
// numbered on from the
// demonstration's results and
// written board by board, as the store keeps them (an upgraded database holds
// them the same way); elements in the first stage; all in one transaction,
// written with a rollback journal (far less to write than a write-ahead log
// of that size), then the database is back in WAL mode.
void GrowDatabase(const std::filesystem::path& database, long boards, long results, long elements) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    Execute(db, "PRAGMA journal_mode = DELETE; PRAGMA cache_size = -2000000; BEGIN;");
    const std::string lastId = std::to_string(QueryNumber(db, "SELECT LastId FROM TestResultIds"));
    const std::string owner = "(SELECT GUID FROM Accounts WHERE Name = 'operator')";
    const std::string kind = "(SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'QB-KX2')";
    const std::string batch =
        "(SELECT GUID FROM EPM_AssemblyBatch WHERE InstanceName = 'AB-0000012')";
    Execute(db, Numbers(boards) +
                    "INSERT INTO EPM_Board (GUID, OwnerGUID, LastModifiedDate, BoardInstanceName, "
                    "BoardKindGUID, BoardKindName, BoardBatchGUID, BoardBatchName, UniqueID, "
                    "SessionGUID, OperatorGUID, OperatorName, Address_HDD, Address_MAC, "
                    "ComputerName, ComputerUserName) SELECT printf('{%08X-0000-4000-8000-%012X}', "
                    "i, i), " +
                    owner + ", 45000 + i / 1e5, printf('B%07d', i), " + kind + ", 'QB-KX2', " +
                    batch +
                    ", 'AB-0000012', printf('1000%012X', i), "
                    "'{5E55104E-0000-4000-8000-000000000001}', " +
                    owner +
                    ", 'operator', '1A2B-3C4D', '00-11-22-33-44-55', 'bench-station', 'op' "
                    "FROM n;");
    std::printf("  %ld boards added\n", boards);
    std::fflush(stdout);
    const std::string test = "(SELECT GUID FROM EPM_Test LIMIT 1)";
    Execute(db, Numbers(results) +
                    "INSERT INTO EPM_TestResult (Id, GUID, OwnerGUID, LastModifiedDate, "
                    "InstanceName, TestGUID, BoardGUID, TestResult, SessionGUID, OperatorGUID, "
                    "OperatorName, Address_HDD, Address_MAC, ComputerName, ComputerUserName, "
                    "StationGUID, StationName) SELECT " +
                    lastId + " + i, printf('{%08X-0001-4000-8000-%012X}', i, i), " + owner +
                    ", 45000 + i * 365.0 / " + std::to_string(results) +
                    ", printf('TR-%07d', i), " + test +
                    ", printf('{%08X-0000-4000-8000-%012X}', b, b), CASE WHEN i % 10 = 0 "
                    "THEN 'Fail' ELSE 'Pass' END, '{5E55104E-0000-4000-8000-000000000001}', " +
                    owner +
                    ", 'operator', '1A2B-3C4D', '00-11-22-33-44-55', 'bench-station', 'op', "
                    "printf('{57A71040-0001-4000-8000-%012X}', i % 8), printf('station %d', i % "
                    "8) FROM (SELECT i, (i * 7919) % " +
                    std::to_string(boards) + " + 1 AS b FROM n) ORDER BY b, i;");
    std::printf("  %ld test results added\n", results);
    Execute(db, Numbers(elements) +
                    "INSERT INTO EPM_TestElement (GUID, OwnerGUID, LastModifiedDate, InstanceName, "
                    "TestStageGUID, TestGUID, Description, \"Index\", DownloadDevice_Soft, "
                    "DownloadFilename_Soft, DownloadAddress_Soft, DownloadFlashWrite, "
                    "DownloadReset, Kind, TestIdentifier) SELECT "
                    "printf('{%08X-0002-4000-8000-%012X}', i, i), " +
                    owner +
                    ", 45000, printf('TE-%05d', i), (SELECT GUID FROM EPM_TestStage LIMIT 1), " +
                    test +
                    ", printf('Bench element %d', i), printf('%d', i), 'MCU', 'monitor.elf', '0', "
                    "0, 1, i % 6, i FROM n;");
    Execute(db, DropYieldCountersSql() +
                    "PRAGMA user_version = " + std::to_string(kSqliteVersionBeforeCounters) +
                    "; COMMIT; PRAGMA journal_mode = WAL;");
    sqlite3_close(db);
}

// The same data grown on a PostgreSQL database: the same identifiers, the
// results written board by board in one transaction each.
void GrowPostgres(const testing::TTestServer& server, long boards, long results, long elements) {
    const std::string hex8 = "lpad(upper(to_hex(i)), 8, '0')";
    const std::string hex12 = "lpad(upper(to_hex(i)), 12, '0')";
    const std::string owner = "(SELECT guid FROM accounts WHERE name = 'operator')";
    const std::string kind = "(SELECT guid FROM epm_boardkind WHERE boardkindname = 'QB-KX2')";
    const std::string batch =
        "(SELECT guid FROM epm_assemblybatch WHERE instancename = 'AB-0000012')";
    server.Query("INSERT INTO epm_board (guid, ownerguid, lastmodifieddate, boardinstancename, "
                 "boardkindguid, boardkindname, boardbatchguid, boardbatchname, uniqueid, "
                 "sessionguid, operatorguid, operatorname, address_hdd, address_mac, "
                 "computername, computerusername) SELECT '{' || " +
                 hex8 + " || '-0000-4000-8000-' || " + hex12 + " || '}', " + owner +
                 ", 45000 + i / 1e5, 'B' || lpad(i::text, 7, '0'), " + kind + ", 'QB-KX2', " +
                 batch + ", 'AB-0000012', '1000' || " + hex12 +
                 ", '{5E55104E-0000-4000-8000-000000000001}', " + owner +
                 ", 'operator', '1A2B-3C4D', '00-11-22-33-44-55', 'bench-station', 'op' "
                 "FROM generate_series(1, " +
                 std::to_string(boards) + ") i");
    std::printf("  %ld boards added\n", boards);
    const std::string test = "(SELECT guid FROM epm_test ORDER BY id LIMIT 1)";
    const std::string boardOf = "lpad(upper(to_hex(b)), ";
    server.Query(
        "INSERT INTO epm_testresult (id, guid, ownerguid, lastmodifieddate, instancename, "
        "testguid, boardguid, testresult, sessionguid, operatorguid, operatorname, address_hdd, "
        "address_mac, computername, computerusername, stationguid, stationname) SELECT (SELECT "
        "MAX(id) FROM "
        "epm_testresult) + i, '{' || " +
        hex8 + " || '-0001-4000-8000-' || " + hex12 + " || '}', " + owner +
        ", 45000 + i * 365.0 / " + std::to_string(results) + ", 'TR-' || lpad(i::text, 7, '0'), " +
        test + ", '{' || " + boardOf + "8, '0') || '-0000-4000-8000-' || " + boardOf +
        "12, '0') || '}', CASE WHEN i % 10 = 0 THEN 'Fail' ELSE 'Pass' END, "
        "'{5E55104E-0000-4000-8000-000000000001}', " +
        owner +
        ", 'operator', '1A2B-3C4D', '00-11-22-33-44-55', 'bench-station', 'op', "
        "'{57A71040-0001-4000-8000-' || lpad(upper(to_hex(i % 8)), 12, '0') || '}', 'station ' "
        "|| (i % 8) FROM (SELECT i, "
        "(i * 7919) % " +
        std::to_string(boards) + " + 1 AS b FROM generate_series(1::bigint, " +
        std::to_string(results) + ") i) n ORDER BY b, i");
    server.Query("SELECT setval(pg_get_serial_sequence('epm_testresult', 'id'), "
                 "(SELECT MAX(id) FROM epm_testresult))");
    std::printf("  %ld test results added\n", results);
    server.Query("INSERT INTO epm_testelement (guid, ownerguid, lastmodifieddate, instancename, "
                 "teststageguid, testguid, description, \"index\", downloaddevice_soft, "
                 "downloadfilename_soft, downloadaddress_soft, downloadflashwrite, "
                 "downloadreset, kind, testidentifier) SELECT '{' || " +
                 hex8 + " || '-0002-4000-8000-' || " + hex12 + " || '}', " + owner +
                 ", 45000, 'TE-' || lpad(i::text, 5, '0'), (SELECT guid FROM epm_teststage "
                 "ORDER BY id LIMIT 1), " +
                 test +
                 ", 'Bench element ' || i, i::text, 'MCU', 'monitor.elf', '0', 0, 1, i % 6, i "
                 "FROM generate_series(1, " +
                 std::to_string(elements) + ") i");
    server.Query(DropYieldCountersSql() +
                 "UPDATE ostrel_schema SET version = " + std::to_string(kPgVersionBeforeCounters));
    server.Query("VACUUM ANALYZE");
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// (d) the yield report of every kind over the year of the grown results.
void MeasureYield(IPortalStore& store) {
    constexpr int kWarmUp = 10;
    constexpr int kRuns = 200;
    std::vector<double> latencies;
    TYieldReport report;
    for (int i = 0; i < kWarmUp + kRuns; ++i) {
        auto start = Clock::now();
        report = store.ReadYield({kGrownFrom, kGrownFrom + 365, {}, {}});
        if (i >= kWarmUp) {
            latencies.push_back(Milliseconds(Clock::now() - start));
        }
    }
    long long boards = 0;
    for (const auto& kind : report.Kinds) {
        boards += kind.Boards.Tested;
    }
    std::printf("(d) yield report, every kind over a year: median %.2f ms, p99 %.2f ms (%lld "
                "boards, %zu kinds, %zu throughput points)\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99), boards,
                report.Kinds.size(), report.Throughput.size());
}

// The parts to run: all, or those named in PORTAL_BENCHMARK_PARTS ("ac").
bool Wanted(const char* part) {
    const char* parts = std::getenv("PORTAL_BENCHMARK_PARTS");
    return parts == nullptr || std::string_view(parts).find(part) != std::string_view::npos;
}

struct TAnswer {
    ComPtr<IPRT_Result> Result;
    void operator()(const WideString&, IPRT_Result* result) {
        Result = ComPtr<IPRT_Result>(result);
    }
};

} // namespace

// Parts (a) to (c) against server; the stations of (b) spread over writers.
int MeasureParts(const testing::TTestServer& server,
                 const std::vector<const testing::TTestServer*>& writers, int stationCount,
                 long boards) {
    ComPtr<IAutoManager_EPM> owner(new TAutoManager_EPM());
    auto& manager = *static_cast<TAutoManager_EPM*>(owner.Get());
    WideString message;
    manager.Portal().As<IPortalConnection>()->SignIn(
        WideString::FromUtf8(server.Address()), WideString::FromUtf8("operator"),
        WideString::FromUtf8(server.Password("operator")), &message);

    // (a) board details of 8 unique identifiers. A server that has just
    // started is slower for its first few hundred queries (reader
    // connections opened, the map of the database file faulted in, the
    // allocator grown): those queries are made first, on other boards, and
    // reported apart; the queries timed are those of a server in its stride.
    if (Wanted("a")) {
        struct TQueries {
            std::vector<double> Latencies;
            size_t Results = 0;
        };
        auto query = [&](unsigned seed, int count) {
            std::mt19937 random(seed);
            std::uniform_int_distribution<long> board(1, boards);
            TQueries made;
            for (int query = 0; query < count; ++query) {
                std::string ids;
                for (int i = 0; i < 8; ++i) {
                    char id[32];
                    std::snprintf(id, sizeof id, "%s1000%012lX", i ? "," : "", board(random));
                    ids += id;
                }
                TAnswer answer;
                auto start = Clock::now();
                manager.ManualCache()->QueryBoardDetails(1, WideString::FromUtf8(ids),
                                                         MakePortalCallback(answer));
                made.Latencies.push_back(Milliseconds(Clock::now() - start));
                int32_t results = 0;
                answer.Result.As<IEPM_BoardDetails>()->TestResultsCount(&results);
                made.Results += static_cast<size_t>(results);
            }
            return made;
        };
        TQueries first = query(54321, 500);
        std::printf("(a) the first 500 queries after the server started (other boards): median "
                    "%.2f ms, p99 %.2f ms\n",
                    Percentile(first.Latencies, 0.5), Percentile(first.Latencies, 0.99));
        TQueries timed = query(12345, 2000);
        std::printf(
            "(a) board details, 8 ids: median %.2f ms, p99 %.2f ms (%.1f results per query)\n",
            Percentile(timed.Latencies, 0.5), Percentile(timed.Latencies, 0.99),
            static_cast<double>(timed.Results) / 2000);
    }

    // (b) the stations adding 500 results each: once as a whole (start-up,
    // sign-in and look-ups included), once the inserts alone (the stations
    // sign in and look up first, then all start on one signal).
    if (Wanted("b")) {
        for (bool steady : {false, true}) {
            // Each station on a board of its own, drawn afresh for every run:
            // a board's look-up by the station does not grow from run to run.
            std::random_device seed;
            std::uniform_int_distribution<long> someBoard(1, boards);
            std::vector<std::unique_ptr<testing::TChildProcess>> stations;
            auto start = Clock::now();
            for (int i = 0; i < stationCount; ++i) {
                char uniqueId[32];
                std::snprintf(uniqueId, sizeof uniqueId, "1000%012lX", someBoard(seed));
                std::vector<std::string> arguments{std::string(OSTREL_BINARY_DIR) +
                                                       "/bin/portal_station_client",
                                                   writers[i % writers.size()]->Address(),
                                                   "operator",
                                                   server.Password("operator"),
                                                   "add-results",
                                                   uniqueId,
                                                   "500"};
                if (steady) {
                    arguments.push_back("on-signal");
                }
                stations.push_back(std::make_unique<testing::TChildProcess>(arguments));
            }
            if (steady) {
                for (auto& station : stations) {
                    std::string line;
                    if (!station->ReadLine(line) || line != "ready") {
                        std::fprintf(stderr, "a station did not get ready: %s\n", line.c_str());
                        return 1;
                    }
                }
                start = Clock::now();
                for (auto& station : stations) {
                    station->Signal(SIGUSR1);
                }
            }
            int acknowledged = 0;
            for (auto& station : stations) {
                std::string line;
                while (station->ReadLine(line)) {
                    if (line.starts_with("ok ")) {
                        ++acknowledged;
                    } else {
                        std::fprintf(stderr, "a station: %s\n", line.c_str());
                    }
                }
                station->Wait();
            }
            double seconds = Milliseconds(Clock::now() - start) / 1000;
            std::printf("(b) %d acknowledged inserts by %d stations over %zu server(s) in %.2f "
                        "s: %.0f inserts/s (%s)\n",
                        acknowledged, stationCount, writers.size(), seconds, acknowledged / seconds,
                        steady ? "inserts alone, after every station signed in"
                               : "station start-up and sign-in included");
        }
    }

    // (c) class info of the production classes, against parsing its text.
    // The answer's text is fetched once; then every round loads it through
    // the cache in full, reloads it ("not modified"), and parses the fetched
    // text bare and into records, so that each load is set beside parses made
    // in the same conditions. The first round is discarded (the server
    // renders its answer then, the allocator grows). Every load writes its
    // offline copy (13 MB, synced) and frees the entries it replaced on the
    // cache's own threads; a station loads its classes once in a while, so
    // each round's load, and the parses after it, start once that work is
    // done rather than beside it.
    if (!Wanted("c")) {
        return 0;
    }
    constexpr int kRuns = 20;
    httplib::Client client("127.0.0.1", server.Port());
    auto signIn = client.Post(
        portal::kSignInPath,
        {httplib::make_basic_authentication_header("operator", server.Password("operator"))}, "",
        portal::kTextContentType);
    auto signInResult = NewRecord<TResult_SignIn>();
    ReadRecordXml(signIn->body, signInResult.As<IPortalObject>().Get(), 8);
    WideString token;
    signInResult->GetSessionToken(&token);
    std::string body = client
                           .Get(httplib::append_query_params(portal::kClassInfoPath,
                                                             {{"classes", kProductionClasses}}),
                                {{"Authorization", "Bearer " + token.ToUtf8()}})
                           ->body;
    const WideString production = WideString::FromUtf8(kProductionClasses);
    std::vector<double> fullLoads;
    std::vector<double> reloads;
    std::vector<double> parses;
    std::vector<double> reads;
    std::vector<double> ratios;
    for (int i = 0; i <= kRuns; ++i) {
        // Board kinds alone first: the cache then holds no answer for the
        // production classes and loads them in full.
        manager.RequestClasses(WideString::FromUtf8("EPM_BoardKind"), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        auto begin = Clock::now();
        manager.RequestClasses(production, 1);
        double full = Milliseconds(Clock::now() - begin);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        begin = Clock::now();
        manager.RequestClasses(production, 1);
        double reload = Milliseconds(Clock::now() - begin);
        begin = Clock::now();
        TOwned<TXMLElement> root = ParseXml(body, 32);
        double parse = Milliseconds(Clock::now() - begin);
        auto info = NewRecord<TEPM_ClassInfo>();
        ReadRecord(*root, info.As<IPortalObject>().Get());
        double read = Milliseconds(Clock::now() - begin);
        if (i > 0) {
            fullLoads.push_back(full);
            reloads.push_back(reload);
            parses.push_back(parse);
            reads.push_back(read);
            ratios.push_back(full / parse);
        }
    }
    // The same parse repeated back to back: its memory is at hand from the
    // round before, the best case for a parse.
    std::vector<double> warmParses;
    for (int i = 0; i <= kRuns; ++i) {
        auto begin = Clock::now();
        TOwned<TXMLElement> root = ParseXml(body, 32);
        if (i > 0) {
            warmParses.push_back(Milliseconds(Clock::now() - begin));
        }
    }
    double parse = Percentile(parses, 0.5);
    double warmParse = Percentile(warmParses, 0.5);
    std::printf("(c) %d elements, answer %.1f MB, medians of %d runs: bare XML parse %.1f ms; "
                "parse and read into records %.1f ms\n",
                manager.TestElementsCount(), static_cast<double>(body.size()) / 1e6, kRuns, parse,
                Percentile(reads, 0.5));
    std::printf("(c) RequestClasses, full load: %.1f ms (x%.2f the bare parse; median of each "
                "round's load over its parse x%.2f; x%.2f the bare parse repeated back to back, "
                "%.1f ms)\n",
                Percentile(fullLoads, 0.5), Percentile(fullLoads, 0.5) / parse,
                Percentile(ratios, 0.5), Percentile(fullLoads, 0.5) / warmParse, warmParse);
    std::printf("(c) RequestClasses, reload answered \"not modified\": %.1f ms (x%.2f the bare "
                "parse)\n",
                Percentile(reloads, 0.5), Percentile(reloads, 0.5) / parse);
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: portal_benchmark FOLDER [BOARDS RESULTS ELEMENTS]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::filesystem::path folder = argv[1];
    long boards = argc == 5 ? std::stol(argv[2]) : 1000000;
    long results = argc == 5 ? std::stol(argv[3]) : 10000000;
    long elements = argc == 5 ? std::stol(argv[4]) : 10000;
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);

    const char* stores = std::getenv("PORTAL_BENCHMARK_STORES");
    if (stores == nullptr || std::string_view(stores).find("sqlite") != std::string_view::npos) {
        std::printf("== SQLite\n");
        testing::TTestServer server(folder);
        if (!server.Reused()) {
            std::printf("growing the database (one transaction)...\n");
            auto start = Clock::now();
            server.Kill(SIGTERM);
            GrowDatabase(server.Database(), boards, results, elements);
            std::printf("  took %.0f s\n", Milliseconds(Clock::now() - start) / 1000);
            start = Clock::now();
            server.Start();
            std::printf("the server filled the yield counters and started in %.0f s\n",
                        Milliseconds(Clock::now() - start) / 1000);
        }
        double fileMegabytes =
            static_cast<double>(std::filesystem::file_size(server.Database())) / 1e6;
        double megabytes =
            std::stod(testing::QueryDatabase(server.Database(),
                                             "SELECT (page_count - freelist_count) * page_size "
                                             "FROM pragma_page_count(), pragma_freelist_count(), "
                                             "pragma_page_size()")) /
            1e6;
        std::printf("database: %.1f MB file, %.1f MB in use, %.1f MB per million test results\n",
                    fileMegabytes, megabytes, megabytes / (static_cast<double>(results) / 1e6));
        if (int failed = MeasureParts(server, {&server}, 8, boards)) {
            return failed;
        }
        if (Wanted("d")) {
            TSqliteStore store(server.Database().string(), TSqliteStore::TOpenMode::Existing);
            MeasureYield(store);
        }
    }
    if (stores == nullptr || std::string_view(stores).find("postgres") != std::string_view::npos) {
        std::printf("== PostgreSQL\n");
        testing::TTestServer server(testing::TStoreKind::Postgres);
        std::printf("growing the database...\n");
        auto start = Clock::now();
        GrowPostgres(server, boards, results, elements);
        std::printf("  took %.0f s\n", Milliseconds(Clock::now() - start) / 1000);
        start = Clock::now();
        server.Kill(SIGTERM);
        server.Start();
        std::printf("the server filled the yield counters and started in %.0f s\n",
                    Milliseconds(Clock::now() - start) / 1000);
        double megabytes =
            std::stod(server.Query("SELECT pg_database_size(current_database())")) / 1e6;
        double resultMegabytes =
            std::stod(server.Query("SELECT pg_total_relation_size('epm_testresult')")) / 1e6;
        std::printf("database: %.1f MB, %.1f MB per million test results (the results' table "
                    "and its indexes alone: %.1f MB per million)\n",
                    megabytes, megabytes / (static_cast<double>(results) / 1e6),
                    resultMegabytes / (static_cast<double>(results) / 1e6));
        std::unique_ptr<testing::TTestServer> second = testing::TTestServer::Beside(server);
        if (int failed = MeasureParts(server, {&server, second.get()}, 16, boards)) {
            return failed;
        }
        if (Wanted("d")) {
            TPgStore store(server.DatabaseArgument(), TPgSchemaOpening::Existing);
            MeasureYield(store);
        }
    }
    return 0;
}
