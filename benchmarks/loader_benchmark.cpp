// The HEX and ELF loaders against their peers on a 16 MiB image: our
// LoadHexFile against "srec_cat FILE -intel -o OUT -binary" on the same
// Intel HEX file (16 data bytes a line, about 45 MB), and LoadElfFile against
// "mips-linux-gnu-objcopy -O binary --only-section=.text" on an ELF file with
// a 16 MiB .text. The peers run as whole processes; our loaders run inside
// this process, reading the file each time. Two floors show what the machine
// allows: streaming the HEX text in and one cell per data byte out (memory
// bandwidth), and decoding the text's digit pairs into cells with the same
// table the parser uses, without lines, fields or checks (digit decoding).
// Figures are MB/s of the input file; the last lines give the ratios. Run by
// hand:
//   build-h2/bin/loader_benchmark [benchmark flags]
#include "common/hex_digits.h"
#include "loaders/elf_file.h"
#include "loaders/file_contents.h"
#include "loaders/hex_loader.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using namespace ostrel;

constexpr size_t kImageBytes = 16u << 20;

struct TInputs {
    std::filesystem::path Folder;
    std::string Binary;
    std::string Hex;
    std::string Elf;
    std::string Out;
    size_t HexBytes = 0;
    size_t ElfBytes = 0;
};

// Runs a program with its output streams thrown away; true when it exits 0.
bool RunQuietly(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void Require(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("cannot make the benchmark input: ") + what);
    }
}

TInputs MakeInputs() {
    TInputs inputs;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ostrel-loader-bench-XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr, "scratch folder");
    inputs.Folder = pattern;
    inputs.Binary = (inputs.Folder / "image.bin").string();
    inputs.Hex = (inputs.Folder / "image.hex").string();
    inputs.Elf = (inputs.Folder / "image.elf").string();
    inputs.Out = (inputs.Folder / "out.bin").string();

    std::mt19937 random(16);
    std::string bytes(kImageBytes, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() >> 24);
    }
    std::ofstream(inputs.Binary, std::ios::binary).write(bytes.data(), bytes.size());

    Require(
        RunQuietly({"srec_cat", inputs.Binary, "-binary", "-o", inputs.Hex, "-intel", "-obs=16"}),
        "srec_cat");
    const std::string source = (inputs.Folder / "image.s").string();
    const std::string script = (inputs.Folder / "image.ld").string();
    const std::string object = (inputs.Folder / "image.o").string();
    std::ofstream(source) << "\t.text\n\t.globl __start\n__start:\n\t.incbin \"" << inputs.Binary
                          << "\"\n";
    // .text from address 0; the MIPS note sections would overlap it.
    std::ofstream(script) << "SECTIONS { .text 0 : { *(.text) } /DISCARD/ : { *(.reginfo) "
                             "*(.MIPS.abiflags) *(.gnu.attributes) } }\n";
    Require(RunQuietly({"mips-linux-gnu-as", "-EB", "-o", object, source}), "mips-linux-gnu-as");
    Require(RunQuietly({"mips-linux-gnu-ld", "-EB", "-z", "max-page-size=16", "-T", script, "-o",
                        inputs.Elf, object}),
            "mips-linux-gnu-ld");
    inputs.HexBytes = std::filesystem::file_size(inputs.Hex);
    inputs.ElfBytes = std::filesystem::file_size(inputs.Elf);
    return inputs;
}

// A zero-filled image as the station gives the loaders: 16 MiB and 64 KiB.
std::vector<uint32_t>& Image() {
    static std::vector<uint32_t> cells(kImageBytes + 65536);
    return cells;
}

void LoadHex(benchmark::State& state, const TInputs& inputs) {
    for (auto _ : state) {
        uint32_t size = 0;
        uint32_t errors = 0;
        if (!LoadHexFile(inputs.Hex, Image(), size, errors) || size != kImageBytes) {
            state.SkipWithError("LoadHexFile failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.HexBytes));
}

void ParseHexText(benchmark::State& state, const TInputs& inputs) {
    TFileContents file;
    file.Read(inputs.Hex);
    for (auto _ : state) {
        THexLoader loader(inputs.Hex, Image());
        if (!loader.LoadText(file.Text()) || loader.HighAddress() != kImageBytes) {
            state.SkipWithError("LoadText failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.HexBytes));
}

void SrecCat(benchmark::State& state, const TInputs& inputs) {
    for (auto _ : state) {
        if (!RunQuietly({"srec_cat", inputs.Hex, "-intel", "-o", inputs.Out, "-binary"})) {
            state.SkipWithError("srec_cat failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.HexBytes));
}

void LoadElf(benchmark::State& state, const TInputs& inputs) {
    for (auto _ : state) {
        uint32_t size = 0;
        uint32_t errors = 0;
        if (!LoadElfFile(inputs.Elf, Image(), size, errors) || size != kImageBytes) {
            state.SkipWithError("LoadElfFile failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.ElfBytes));
}

void Objcopy(benchmark::State& state, const TInputs& inputs) {
    for (auto _ : state) {
        if (!RunQuietly({"mips-linux-gnu-objcopy", "-O", "binary", "--only-section=.text",
                         inputs.Elf, inputs.Out})) {
            state.SkipWithError("objcopy failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.ElfBytes));
}

// Every byte of the HEX text read, one cell per data byte written: the
// memory traffic no HEX loader can avoid.
void MemoryFloor(benchmark::State& state, const TInputs& inputs) {
    TFileContents file;
    file.Read(inputs.Hex);
    std::span<const uint8_t> text = file.Bytes();
    std::vector<uint32_t>& cells = Image();
    const size_t stride = text.size() / kImageBytes;
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint8_t byte : text) {
            sum += byte;
        }
        for (size_t i = 0; i < kImageBytes; ++i) {
            cells[i] = text[i * stride];
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.HexBytes));
}

// The whole text decoded as digit pairs into cells through a 256-entry
// table: the digit decoding a HEX loader has to do, with no line handling.
void DigitFloor(benchmark::State& state, const TInputs& inputs) {
    TFileContents file;
    file.Read(inputs.Hex);
    std::span<const uint8_t> text = file.Bytes();
    const std::array<uint8_t, 256>& digit = kHexDigitValues;
    std::vector<uint32_t>& cells = Image();
    for (auto _ : state) {
        size_t cell = 0;
        uint8_t flags = 0;
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            uint8_t high = digit[text[i]];
            uint8_t low = digit[text[i + 1]];
            flags |= high | low;
            cells[cell] = static_cast<uint8_t>(high << 4 | low);
            cell = cell + 1 < kImageBytes ? cell + 1 : 0;
        }
        benchmark::DoNotOptimize(flags);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputs.HexBytes));
}

// Prints the usual table, keeps each benchmark's time per iteration and
// prints the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void PrintRatio(const std::string& ours, const std::string& peer) const {
        auto a = seconds_.find(ours);
        auto b = seconds_.find(peer);
        if (a != seconds_.end() && b != seconds_.end()) {
            std::printf("%s is %.1f times as fast as %s\n", ours.c_str(), b->second / a->second,
                        peer.c_str());
        }
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    TInputs inputs = MakeInputs();
    Image(); // allocated and faulted in before anything is timed
    std::printf("HEX file %zu bytes, ELF file %zu bytes, image %zu bytes\n", inputs.HexBytes,
                inputs.ElfBytes, kImageBytes);
    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("LoadHexFile", LoadHex, inputs)->Unit(unit)->UseRealTime();
    benchmark::RegisterBenchmark("ParseHexText", ParseHexText, inputs)->Unit(unit)->UseRealTime();
    benchmark::RegisterBenchmark("srec_cat", SrecCat, inputs)->Unit(unit)->UseRealTime();
    benchmark::RegisterBenchmark("MemoryFloor", MemoryFloor, inputs)->Unit(unit)->UseRealTime();
    benchmark::RegisterBenchmark("DigitFloor", DigitFloor, inputs)->Unit(unit)->UseRealTime();
    benchmark::RegisterBenchmark("LoadElfFile", LoadElf, inputs)->Unit(unit)->UseRealTime();
    benchmark::RegisterBenchmark("objcopy", Objcopy, inputs)->Unit(unit)->UseRealTime();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("LoadHexFile", "srec_cat");
    reporter.PrintRatio("LoadElfFile", "objcopy");
    reporter.PrintRatio("LoadHexFile", "DigitFloor");
    reporter.PrintRatio("LoadHexFile", "MemoryFloor");
    std::filesystem::remove_all(inputs.Folder);
    benchmark::Shutdown();
    return 0;
}
