// ostrel-tool load FILE [--out IMAGE] [--cells N]: loads a programming file
// into a zero-filled memory image the way the station does before a download.
#include "common/services/services.h"
#include "loaders/file_open_error.h"
#include "loaders/loader_selection.h"
#include "tools/commands.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <vector>

namespace ostrel::tool {

namespace {
constexpr const char* kUsage = "usage: ostrel-tool load FILE [--out IMAGE] [--cells N]\n"
                               "Loads FILE (Intel HEX, ELF or raw binary) into an image of\n"
                               "max(65536, N, file size) cells and prints\n"
                               "loader=hex|elf|bin ok=true|false size=S errors=E.\n"
                               "--out writes the low byte of cells 0 to S-1 to IMAGE.\n";

// A zero-filled image straight from the kernel. Large pages are asked for:
// the image is four bytes a cell, and faulting it in page by page costs more
// than loading the file.
class TImageCells {
public:
    explicit TImageCells(uint64_t count) : bytes_(static_cast<size_t>(count) * sizeof(uint32_t)) {
        if (count > SIZE_MAX / sizeof(uint32_t)) {
            return;
        }
        void* memory =
            ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            ::madvise(memory, bytes_, MADV_HUGEPAGE);
            cells_ = static_cast<uint32_t*>(memory);
        }
    }
    ~TImageCells() {
        if (cells_) {
            ::munmap(cells_, bytes_);
        }
    }
    TImageCells(const TImageCells&) = delete;
    TImageCells& operator=(const TImageCells&) = delete;

    uint32_t* Get() const { return cells_; }

private:
    size_t bytes_;
    uint32_t* cells_ = nullptr;
};

const char* LoaderName(TLoaderKind kind) {
    switch (kind) {
    case TLoaderKind::Hex:
        return "hex";
    case TLoaderKind::Elf:
        return "elf";
    case TLoaderKind::Bin:
        return "bin";
    }
    return "bin";
}

// Writes the low byte of each cell, a block at a time.
bool WriteImage(const std::string& path, const uint32_t* cells, uint32_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<char> block(std::min<uint32_t>(size, 1u << 20));
    for (uint32_t done = 0; done < size && out;) {
        const uint32_t count = std::min<uint32_t>(size - done, static_cast<uint32_t>(block.size()));
        std::transform(cells + done, cells + done + count, block.begin(),
                       [](uint32_t cell) { return static_cast<char>(cell & 0xFF); });
        out.write(block.data(), count);
        done += count;
    }
    return static_cast<bool>(out.flush());
}
} // namespace

int RunLoad(const TArguments& args) {
    std::string file;
    std::string outPath;
    uint64_t requestedCells = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return kExitOk;
        }
        if ((arg == "--out" || arg == "--cells") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (arg == "--out") {
                outPath = value;
                continue;
            }
            std::optional<int64_t> count = TryParseNumber(value, 0, INT64_MAX);
            if (!count) {
                std::cerr << "ostrel-tool load: --cells takes a whole number, not '" << value
                          << "'\n";
                return kExitUsage;
            }
            requestedCells = static_cast<uint64_t>(*count);
            continue;
        }
        if (arg.starts_with("--") || !file.empty()) {
            std::cerr << kUsage;
            return kExitUsage;
        }
        file = arg;
    }
    if (file.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }

    std::error_code ignored;
    uintmax_t fileSize = std::filesystem::file_size(file, ignored);
    if (ignored) {
        fileSize = 0;
    }
    const uint64_t cellCount =
        std::max<uint64_t>({kMinimumImageCells, requestedCells, static_cast<uint64_t>(fileSize)});
    // Pages are handed out zeroed and untouched, so an image much larger than
    // the file costs nothing until it is written.
    TImageCells cells(cellCount);
    if (!cells.Get()) {
        std::cerr << "ostrel-tool load: not enough memory for " << cellCount << " cells\n";
        return kExitUsage;
    }

    uint32_t size = 0;
    uint32_t errors = 0;
    TLoaderKind kind = TLoaderKind::Bin;
    bool ok = false;
    try {
        ok = LoadProgrammingFile(file, TMemoryImage(cells.Get(), static_cast<size_t>(cellCount)),
                                 size, errors, &kind);
    } catch (const EFileOpenError& error) {
        OperatorMessages().ShowError(error.what());
        return kExitUsage;
    }
    std::cout << "loader=" << LoaderName(kind) << " ok=" << (ok ? "true" : "false")
              << " size=" << size << " errors=" << errors << "\n";
    if (!outPath.empty() && !WriteImage(outPath, cells.Get(), size)) {
        std::cerr << "ostrel-tool load: cannot write " << outPath << "\n";
        return kExitUsage;
    }
    return ok ? kExitOk : kExitFailure;
}

} // namespace ostrel::tool
