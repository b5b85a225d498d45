#include "platform/fpga/bench_session.h"

#include "platform/fpga/bench_file.h"

namespace ostrel::bench {

TBenchSession::TBenchSession(TBenchSetting setting)
    : setting_(std::move(setting)), journal_(setting_.StateFolder), blobs_(setting_.StateFolder) {}

TBenchDescription TBenchSession::ReadBench() const {
    return ReadBenchFile(setting_.BenchFile);
}

std::optional<std::string> TBenchSession::Designator(const TDeviceKey& entry) const {
    auto found = designators_.find(entry);
    return found == designators_.end() ? std::nullopt : std::optional(found->second);
}

void TBenchSession::SetDesignator(const TDeviceKey& entry, std::string designator) {
    designators_[entry] = std::move(designator);
}

int64_t TBenchSession::CountProgrammingAttempt(const TDeviceKey& device) {
    return ++programmingAttempts_[device];
}

} // namespace ostrel::bench
