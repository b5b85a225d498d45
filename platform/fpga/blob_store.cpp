#include "platform/fpga/blob_store.h"

#include "common/atomic_file.h"
#include "platform/fpga/bench_error.h"
#include "platform/fpga/sha256.h"

#include <fstream>
#include <iterator>

namespace ostrel::bench {

namespace fs = std::filesystem;

TBlobStore::TBlobStore(fs::path stateFolder) : folder_(std::move(stateFolder) / "blobs") {}

fs::path TBlobStore::PathOf(std::string_view sha256) const {
    return folder_ / std::string(sha256);
}

std::string TBlobStore::Store(std::span<const uint8_t> bytes) const {
    std::string sha256 = Sha256Hex(bytes);
    fs::path file = PathOf(sha256);
    if (fs::exists(file)) {
        return sha256;
    }
    fs::create_directories(folder_);
    // Replaced atomically, so a reader never sees a partly written copy under
    // the content's name, not even after a crash.
    WriteFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return sha256;
}

std::vector<uint8_t> TBlobStore::Read(std::string_view sha256) const {
    if (!IsSha256Hex(sha256)) {
        throw EBenchError("\"" + std::string(sha256) + "\" is not a SHA-256");
    }
    std::ifstream in(PathOf(sha256), std::ios::binary);
    if (!in) {
        throw EBenchError(PathOf(sha256).string() + ": not kept in the state folder");
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

} // namespace ostrel::bench
