#include "platform/fpga/device_programming.h"

#include "platform/fpga/sha256.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace ostrel::bench {

namespace {
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}
} // namespace

bool ProgramDevice(TBenchSession& session, const TDeviceKey& key, const TDeviceDescription& device,
                   nlohmann::json record, const std::string& path) {
    record["path"] = path;
    record["name"] = std::filesystem::path(path).filename().string();
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) {
        record["programmed"] = false;
        record["error"] = "cannot read the file";
        session.Journal().Append(std::move(record));
        return false;
    }
    bool programmed = device.Programs(session.CountProgrammingAttempt(key));
    record["size"] = bytes->size();
    record["sha256"] = programmed ? session.Blobs().Store(*bytes) : Sha256Hex(*bytes);
    record["programmed"] = programmed;
    session.Journal().Append(std::move(record));
    return programmed;
}

} // namespace ostrel::bench
