#include "platform/fpga/journal.h"

#include "common/file_descriptor.h"
#include "platform/fpga/bench_error.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace ostrel::bench {

namespace {
std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

TJournal::TJournal(const std::filesystem::path& stateFolder)
    : file_(stateFolder / "journal.jsonl") {}

void TJournal::Append(nlohmann::json record) const {
    record["time"] = UtcNow();
    std::string line = record.dump() + "\n";
    std::filesystem::create_directories(file_.parent_path());
    TFileDescriptor fd(::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        throw std::system_error(errno, std::generic_category(), file_.string());
    }
    ssize_t written = ::write(fd.Get(), line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size())) {
        throw std::system_error(written < 0 ? errno : EIO, std::generic_category(), file_.string());
    }
}

std::vector<nlohmann::json> TJournal::ReadAll() const {
    std::vector<nlohmann::json> records;
    if (!std::filesystem::exists(file_)) {
        return records;
    }
    std::ifstream in(file_);
    if (!in) {
        throw EBenchError(file_.string() + ": cannot read the journal");
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        nlohmann::json record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!record.is_object()) {
            throw EBenchError(file_.string() + " line " + std::to_string(number) +
                              ": not a JSON object");
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace ostrel::bench
