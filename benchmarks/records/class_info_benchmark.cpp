// A class info of 100,000 test results and 10,000 other records: writing it
// into an element tree and rendering it, parsing the text and reading the
// records back, beside the bare element-tree parse of the same text (read in
// place, as RecordFromXml reads it). Each benchmark does its work once before
// the clock starts, and the document is made before any of them: the figures
// are those of a process that has done the work before (the memory it freed
// in use again), not of a first run, which on a virtual machine pays a page
// fault per 4 KB of fresh memory, and not of whichever benchmark came first.
#include "records/epm_results.h"
#include "records/record_xml.h"
#include "records/xml_element.h"
#include "records/xml_record_writer.h"
#include "records/xml_string_serializer.h"

#include <benchmark/benchmark.h>

namespace ostrel {
namespace {

constexpr int kResults = 100000;
constexpr int kOthers = 10000;

WideString Text(const std::string& text) {
    return WideString::FromUtf8(text);
}

std::string Guid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012d}", n, n);
    return text;
}

ComPtr<IEPM_ClassInfo> MakeClassInfo() {
    auto info = NewRecord<TEPM_ClassInfo>();
    info->SetSuccess(1);
    for (int i = 0; i < kResults; ++i) {
        auto result = NewRecord<TEPM_TestResult>();
        result->SetGUID(Text(Guid(i)));
        result->SetLastModifiedDate(45000.5 + i / 1000.0);
        result->SetInstanceName(Text("TR-" + std::to_string(i)));
        result->SetTestGUID(Text(Guid(i % 500)));
        result->SetBoardGUID(Text(Guid(i / 10)));
        result->SetTestResult(Text(i % 7 ? "Pass" : "Fail"));
        result->SetOperatorName(Text("operator"));
        result->SetComputerName(Text("BENCH-07"));
        result->SetAddress_MAC(Text("00-11-22-33-44-55"));
        info->AddTestResultsItem(result.Get());
    }
    for (int i = 0; i < kOthers; ++i) {
        auto element = NewRecord<TEPM_TestElement>();
        element->SetGUID(Text(Guid(kResults + i)));
        element->SetInstanceName(Text("Element " + std::to_string(i)));
        element->SetTestStageGUID(Text(Guid(i / 20)));
        element->SetTestGUID(Text(Guid(i % 500)));
        element->SetIndex(Text(std::to_string(i % 20)));
        element->SetDownloadFilename_Board(Text("board.hex"));
        element->SetKind(static_cast<TestElementKind>(i % 6));
        element->SetTestIdentifier(i);
        info->AddTestElementsItem(element.Get());
    }
    return info;
}

TSerializable& Object(const ComPtr<IEPM_ClassInfo>& info) {
    TSerializable* object = nullptr;
    info->GetObject(&object);
    return *object;
}

const std::string& Document() {
    static const std::string text = RecordToXml(Object(MakeClassInfo()), "EPM_ClassInfo");
    return text;
}

void SetRates(benchmark::State& state) {
    const double records = kResults + kOthers;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["records/s"] = benchmark::Counter(
        records * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void WriteAndRender(const ComPtr<IEPM_ClassInfo>& info) {
    benchmark::DoNotOptimize(RecordToXml(Object(info), "EPM_ClassInfo"));
}

void BM_WriteAndRender(benchmark::State& state) {
    auto info = MakeClassInfo();
    WriteAndRender(info);
    for (auto _ : state) {
        WriteAndRender(info);
    }
    SetRates(state);
}

// The same text written straight by the record writer, as the portal server
// writes its answers.
void WriteDirectly(const ComPtr<IEPM_ClassInfo>& info) {
    benchmark::DoNotOptimize(TXMLRecordWriter::TryRender(Object(info), "EPM_ClassInfo"));
}

void BM_RecordWriter(benchmark::State& state) {
    auto info = MakeClassInfo();
    WriteDirectly(info);
    for (auto _ : state) {
        WriteDirectly(info);
    }
    SetRates(state);
}

void ParseAndRead() {
    auto info = NewRecord<TEPM_ClassInfo>();
    RecordFromXml(Object(info), Document());
    int32_t count = 0;
    info->TestResultsCount(&count);
    benchmark::DoNotOptimize(count);
}

void BM_ParseAndReadRecords(benchmark::State& state) {
    ParseAndRead();
    for (auto _ : state) {
        ParseAndRead();
    }
    SetRates(state);
}

void BareParse() {
    TOwned<TXMLStringSerializer> in = MakeOwned<TXMLStringSerializer>();
    in->ReadText(Document());
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->ReadFrom(*in);
    benchmark::DoNotOptimize(root->ChildCount());
}

void BM_BareElementTreeParse(benchmark::State& state) {
    BareParse();
    for (auto _ : state) {
        BareParse();
    }
    SetRates(state);
}

BENCHMARK(BM_WriteAndRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecordWriter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareElementTreeParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseAndReadRecords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace ostrel

int main(int argc, char** argv) {
    ostrel::Document();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
