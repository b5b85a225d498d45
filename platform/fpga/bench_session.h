// One workspace's bench: its setting, the journal and blob store of its state
// folder, and what holds for the workspace's life across scans: designators
// set on chain entries and the number of programming attempts of each device.
#pragma once

#include "platform/fpga/bench_description.h"
#include "platform/fpga/bench_setting.h"
#include "platform/fpga/blob_store.h"
#include "platform/fpga/device_key.h"
#include "platform/fpga/journal.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ostrel::bench {

class TBenchSession {
public:
    explicit TBenchSession(TBenchSetting setting);

    // The bench file as it is now (bench_file.h).
    TBenchDescription ReadBench() const;
    const TJournal& Journal() const { return journal_; }
    const TBlobStore& Blobs() const { return blobs_; }

    // The designator last set on the entry, or none.
    std::optional<std::string> Designator(const TDeviceKey& entry) const;
    void SetDesignator(const TDeviceKey& entry, std::string designator);
    // Counts one more programming attempt of the device; the count, from 1.
    int64_t CountProgrammingAttempt(const TDeviceKey& device);

private:
    TBenchSetting setting_;
    TJournal journal_;
    TBlobStore blobs_;
    std::map<TDeviceKey, std::string> designators_;
    std::map<TDeviceKey, int64_t> programmingAttempts_;
};

} // namespace ostrel::bench
