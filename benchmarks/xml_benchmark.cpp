// The XML element tree against pugixml on a class-info-shaped document:
// parse into an element tree, render the tree back to text, and pugixml's DOM
// parse of the same text. Run by hand:
//   <build>/bin/xml_benchmark [--document_mb=N] [benchmark flags]
// tree_bytes is the heap a parsed tree holds (malloc's own count, chunk
// overhead included), which is also the peak of parsing: besides the tree it
// only needs one token buffer and the stacks of open elements and their
// children. It is measured on the process's first tree, whose pages all come
// from malloc (later trees reuse the pages it left in the page pool).
// tree_ratio relates it to the document size. pugixml's figure includes its
// copy of the document, which its tree points into.
#include "records/xml_element.h"
#include "records/xml_string_serializer.h"

#include <benchmark/benchmark.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <malloc.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

using namespace ostrel;

size_t gDocumentMegabytes = 50;

// Memory freed by one iteration serves the next, as in a long-running
// process: on a virtual machine a page of fresh memory costs a fault that can
// take longer than parsing it, and which parser happened to find memory that
// the one before it freed would otherwise decide the figures. Blocks up to
// malloc's largest threshold (32 MB) come from its heap, which is never
// trimmed; larger ones (pugixml's copy of the document) are still mapped
// afresh each time.
void KeepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// Heap bytes in use, as malloc counts them.
size_t HeapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The lists of a class info and how many fields their records have (10-20).
struct TListShape {
    const char* Name;
    int Fields;
};
constexpr TListShape kLists[] = {{"Boards", 16},
                                 {"BoardKinds", 12},
                                 {"ProductionSites", 10},
                                 {"ProductionStations", 11},
                                 {"TestEquipmentClasses", 13},
                                 {"TestEquipmentUsages", 12},
                                 {"StationConfigurations", 14},
                                 {"ConfigurationInstructions", 15},
                                 {"AssemblyBatches", 14},
                                 {"TestStages", 10},
                                 {"TestElements", 18},
                                 {"Tests", 20},
                                 {"TestResults", 19},
                                 {"TestInstructions", 14},
                                 {"QuendleSessions", 17},
                                 {"Attachments", 11}};
constexpr const char* kFieldNames[] = {
    "LastModifiedDate", "LastRefreshed", "GUID",   "OwnerGUID",   "InstanceName",
    "Description",      "BoardKindGUID", "Index",  "Status",      "TestGUID",
    "StageName",        "Vendor",        "Passed", "Comment",     "UniqueID",
    "BatchGUID",        "Designator",    "Count",  "ContentType", "StationName"};

void AppendField(std::string& out, const char* name, int field, unsigned serial) {
    out.append("            <").append(name).push_back('>');
    char value[64];
    switch (field % 5) {
    case 0:
        std::snprintf(value, sizeof value, "2024-%02u-%02uT%02u:%02u:05.250Z", serial % 12 + 1,
                      serial % 28 + 1, serial % 24, serial % 60);
        break;
    case 1:
    case 2:
        std::snprintf(value, sizeof value, "{%08X-08AF-4311-A980-%012X}", serial * 2654435761u,
                      serial);
        break;
    case 3:
        std::snprintf(value, sizeof value, "Item %u &amp; more", serial % 1000);
        break;
    default:
        std::snprintf(value, sizeof value, "%u", serial % 97);
        break;
    }
    out.append(value).append("</").append(name).append(">\r\n");
}

// A class info as the renderer writes it: sixteen arrays of item records.
std::string MakeDocument(size_t bytes) {
    std::string out;
    out.reserve(bytes + (1 << 20));
    out.append("<EPM_ClassInfo>\r\n    <Message>Loaded</Message>\r\n"
               "    <Success>true</Success>\r\n");
    const size_t perList = bytes / std::size(kLists);
    unsigned serial = 1;
    for (const TListShape& list : kLists) {
        out.append("    <").append(list.Name).append(">\r\n");
        const size_t end = out.size() + perList;
        while (out.size() < end) {
            out.append("        <item>\r\n");
            for (int f = 0; f < list.Fields; ++f) {
                AppendField(out, kFieldNames[f], f, serial++);
            }
            out.append("        </item>\r\n");
        }
        out.append("    </").append(list.Name).append(">\r\n");
    }
    out.append("</EPM_ClassInfo>\r\n");
    return out;
}

const std::string& Document() {
    static const std::string document = MakeDocument(gDocumentMegabytes << 20);
    return document;
}

TOwned<TXMLElement> ParseDocument(TXMLStringSerializer& source) {
    TOwned<TXMLElement> root = MakeOwned<TXMLElement>();
    root->ReadFrom(source);
    return root;
}

void SetMegabytesPerSecond(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                    static_cast<double>(bytes) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void SetTreeCounters(benchmark::State& state, size_t treeBytes, size_t documentBytes) {
    state.counters["tree_bytes"] = static_cast<double>(treeBytes);
    state.counters["tree_ratio"] = static_cast<double>(treeBytes) / documentBytes;
}

// The heap the process's first parsed tree holds.
size_t FirstTreeBytes() {
    static const size_t bytes = [] {
        TOwned<TXMLStringSerializer> source = MakeOwned<TXMLStringSerializer>();
        source->SetText(Document());
        const size_t before = HeapInUse();
        TOwned<TXMLElement> root = ParseDocument(*source);
        return HeapInUse() - before;
    }();
    return bytes;
}

void BM_ParseElementTree(benchmark::State& state) {
    const std::string& document = Document();
    const size_t treeBytes = FirstTreeBytes();
    for (auto _ : state) {
        state.PauseTiming();
        TOwned<TXMLStringSerializer> source = MakeOwned<TXMLStringSerializer>();
        source->SetText(document);
        state.ResumeTiming();
        TOwned<TXMLElement> root = ParseDocument(*source);
        state.PauseTiming();
        root.reset();
        source.reset();
        state.ResumeTiming();
    }
    SetMegabytesPerSecond(state, document.size());
    SetTreeCounters(state, treeBytes, document.size());
}

// The output buffer is allocated once and reused, as the tree's memory is
// when parsing repeatedly; a first touch of fresh pages would otherwise
// dominate the figure.
void BM_RenderElementTree(benchmark::State& state) {
    const std::string& document = Document();
    TOwned<TXMLStringSerializer> serializer = MakeOwned<TXMLStringSerializer>();
    serializer->SetText(document);
    TOwned<TXMLElement> root = ParseDocument(*serializer);
    size_t rendered = 0;
    for (auto _ : state) {
        serializer->SetText(std::string_view());
        root->WriteTo(*serializer);
        serializer->Flush();
        state.PauseTiming();
        rendered = serializer->Text().size();
        if (serializer->Text() != document) {
            state.SkipWithError("the rendered text differs from the document");
        }
        state.ResumeTiming();
    }
    SetMegabytesPerSecond(state, rendered);
}

void BM_PugixmlParse(benchmark::State& state) {
    const std::string& document = Document();
    size_t treeBytes = 0;
    {
        // Once before the clock starts, as the element tree's first parse.
        pugi::xml_document tree;
        tree.load_buffer(document.data(), document.size());
    }
    for (auto _ : state) {
        pugi::xml_document tree;
        const size_t before = HeapInUse();
        pugi::xml_parse_result result = tree.load_buffer(document.data(), document.size());
        state.PauseTiming();
        if (!result) {
            state.SkipWithError(result.description());
        }
        treeBytes = HeapInUse() - before;
        tree.reset();
        state.ResumeTiming();
    }
    SetMegabytesPerSecond(state, document.size());
    SetTreeCounters(state, treeBytes, document.size());
}

BENCHMARK(BM_ParseElementTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderElementTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemory();
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        const char* flag = "--document_mb=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            gDocumentMegabytes = std::strtoul(argv[i] + std::strlen(flag), nullptr, 10);
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::AddCustomContext("document_bytes", std::to_string(Document().size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
