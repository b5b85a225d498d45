// A simulated bench in a temporary folder that the bench setting points at
// for the lifetime of the object, and the bench libraries loaded as the host
// and the plug-in load them.
#pragma once

#include "api/fpga/korvid.h"
#include "api/fpga/korvid_entry_points.h"
#include "api/host/entry_points.h"
#include "common/com/com_ptr.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::testing {

class TTemporaryBench {
public:
    // Points OSTREL_BENCH at <folder>/bench.json, a copy of the fixture
    // tests/fixtures/fpga/<fixture>, and OSTREL_BENCH_STATE at <folder>/state.
    explicit TTemporaryBench(std::string_view fixture = "bench.json");
    ~TTemporaryBench();
    TTemporaryBench(const TTemporaryBench&) = delete;
    TTemporaryBench& operator=(const TTemporaryBench&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path BenchFile() const { return folder_ / "bench.json"; }
    std::filesystem::path StateFolder() const { return folder_ / "state"; }

    // Replaces the bench file with the fixture's copy, a copy of the file or
    // text.
    void UseFixture(std::string_view fixture) const;
    void UseFile(const std::filesystem::path& file) const;
    void WriteBench(std::string_view text) const;
    // A programming file in the folder; its path.
    std::filesystem::path WriteFile(const std::string& name, std::string_view content) const;
    // The journal's records, oldest first.
    std::vector<nlohmann::json> Journal() const;
    // Every file under the state folder, relative to it.
    std::vector<std::string> StateFiles() const;

private:
    std::filesystem::path folder_;
};

// The exports of libmorlix.so and libkorvidmanager.so from the build tree,
// loaded with dlopen as the host loads a server.
class TBenchLibraries {
public:
    TBenchLibraries();
    ~TBenchLibraries();
    TBenchLibraries(const TBenchLibraries&) = delete;
    TBenchLibraries& operator=(const TBenchLibraries&) = delete;

    TGetKorvidWorkspace GetKorvidWorkspace = nullptr;
    TGetDeviceManager GetDeviceManager = nullptr;
    TServerFactory ServerFactory = nullptr;

    // The workspace of the current setting; the test fails without one.
    ComPtr<IKorvidWorkbench> Workspace() const;
    ComPtr<IKorvidBoard> Board(int32_t index) const;
    ComPtr<IKorvidChainScanner> Scanner() const;

private:
    void* morlix_ = nullptr;
    void* manager_ = nullptr;
};

// The device of the entry at index on the chain of the board: 'b'oard,
// 'h'ard or 's'oft; the test fails without one.
ComPtr<IKorvidDevice> ChainDevice(const ComPtr<IKorvidBoard>& board, char chain, int32_t index);
ComPtr<IKorvidChainEntry> ChainEntry(const ComPtr<IKorvidBoard>& board, char chain, int32_t index);

// A text out parameter read through getter, or "<status>" when it fails.
template <class I> std::string Text(I* object, HResult (I::*getter)(WideString*)) {
    WideString text;
    HResult status = (object->*getter)(&text);
    return Succeeded(status) ? text.ToUtf8() : "<" + StatusText(status) + ">";
}

// A memory image of the bytes.
std::vector<uint32_t> Cells(std::string_view bytes);

} // namespace ostrel::testing
