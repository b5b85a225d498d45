#include "tests/platform/fpga/bench_test_support.h"

#include "platform/fpga/bench_setting.h"
#include "platform/fpga/journal.h"

#include <algorithm>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace ostrel::testing {

namespace fs = std::filesystem;

TTemporaryBench::TTemporaryBench(std::string_view fixture) {
    std::string pattern = (fs::temp_directory_path() / "ostrel-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    UseFixture(fixture);
    setenv(bench::kBenchVariable, BenchFile().c_str(), 1);
    setenv(bench::kStateVariable, StateFolder().c_str(), 1);
}

TTemporaryBench::~TTemporaryBench() {
    unsetenv(bench::kBenchVariable);
    unsetenv(bench::kStateVariable);
    fs::remove_all(folder_);
}

void TTemporaryBench::UseFixture(std::string_view fixture) const {
    UseFile(fs::path(OSTREL_FIXTURES) / "fpga" / fixture);
}

void TTemporaryBench::UseFile(const fs::path& file) const {
    fs::copy_file(file, BenchFile(), fs::copy_options::overwrite_existing);
}

void TTemporaryBench::WriteBench(std::string_view text) const {
    std::ofstream(BenchFile(), std::ios::binary | std::ios::trunc) << text;
}

fs::path TTemporaryBench::WriteFile(const std::string& name, std::string_view content) const {
    fs::path file = folder_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    return file;
}

std::vector<nlohmann::json> TTemporaryBench::Journal() const {
    return bench::TJournal(StateFolder()).ReadAll();
}

std::vector<std::string> TTemporaryBench::StateFiles() const {
    std::vector<std::string> files;
    if (fs::exists(StateFolder())) {
        for (const auto& item : fs::recursive_directory_iterator(StateFolder())) {
            if (item.is_regular_file()) {
                files.push_back(fs::relative(item.path(), StateFolder()).string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

namespace {
void* Load(const char* name) {
    std::string path = std::string(OSTREL_BINARY_DIR) + "/lib/" + name;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle;
}

template <class F> F Symbol(void* handle, const char* name) {
    F function = handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    EXPECT_NE(function, nullptr) << name;
    return function;
}
} // namespace

TBenchLibraries::TBenchLibraries()
    : morlix_(Load(kMorlixLibraryName)), manager_(Load(kKorvidManagerLibraryName)) {
    GetKorvidWorkspace = Symbol<TGetKorvidWorkspace>(morlix_, kGetKorvidWorkspaceName);
    ServerFactory = Symbol<TServerFactory>(morlix_, kServerFactoryName);
    GetDeviceManager = Symbol<TGetDeviceManager>(manager_, kGetDeviceManagerName);
}

TBenchLibraries::~TBenchLibraries() {
    if (manager_) {
        dlclose(manager_);
    }
    if (morlix_) {
        dlclose(morlix_);
    }
}

ComPtr<IKorvidWorkbench> TBenchLibraries::Workspace() const {
    ComPtr<IKorvidWorkbench> workbench;
    EXPECT_EQ(GetKorvidWorkspace(workbench.Out()), S_OK);
    EXPECT_TRUE(workbench);
    return workbench;
}

ComPtr<IKorvidBoard> TBenchLibraries::Board(int32_t index) const {
    ComPtr<IKorvidBoard> board;
    ComPtr<IKorvidWorkbench> workbench = Workspace();
    if (workbench) {
        EXPECT_EQ(workbench->GetBoard(index, board.Out()), S_OK) << "board " << index;
    }
    return board;
}

ComPtr<IKorvidChainScanner> TBenchLibraries::Scanner() const {
    ComPtr<IKorvidChainScanner> scanner;
    ComPtr<IKorvidWorkbench> workbench = Workspace();
    if (workbench) {
        EXPECT_EQ(workbench->GetChainScanner(scanner.Out()), S_OK);
    }
    return scanner;
}

ComPtr<IKorvidChainEntry> ChainEntry(const ComPtr<IKorvidBoard>& board, char chain, int32_t index) {
    ComPtr<IKorvidChainEntry> entry;
    if (!board) {
        ADD_FAILURE() << "no board";
        return entry;
    }
    HResult status = chain == 'b'   ? board->GetBoardChainEntry(index, entry.Out())
                     : chain == 'h' ? board->GetHardChainEntry(index, entry.Out())
                                    : board->GetSoftChainEntry(index, entry.Out());
    EXPECT_EQ(status, S_OK) << chain << " chain entry " << index;
    return entry;
}

ComPtr<IKorvidDevice> ChainDevice(const ComPtr<IKorvidBoard>& board, char chain, int32_t index) {
    ComPtr<IKorvidDevice> device;
    ComPtr<IKorvidChainEntry> entry = ChainEntry(board, chain, index);
    if (entry) {
        EXPECT_EQ(entry->GetDevice(device.Out()), S_OK) << chain << " chain device " << index;
    }
    return device;
}

std::vector<uint32_t> Cells(std::string_view bytes) {
    return std::vector<uint32_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
}

} // namespace ostrel::testing
