// Programming a file into a simulated device: the file is read, the attempt
// counted, the device's behaviour decides, and the journal gets the record;
// the bytes of a programmed file are kept in the blob store.
#pragma once

#include "platform/fpga/bench_description.h"
#include "platform/fpga/bench_session.h"

#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::bench {

// record: the device's record of its event (DeviceRecord) with any fields of
// the caller. A file that cannot be read is not an attempt: the record says
// so and the result is false. Whether the device is programmed.
bool ProgramDevice(TBenchSession& session, const TDeviceKey& key, const TDeviceDescription& device,
                   nlohmann::json record, const std::string& path);

} // namespace ostrel::bench
