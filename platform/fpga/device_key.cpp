#include "platform/fpga/device_key.h"

namespace ostrel::bench {

nlohmann::json DeviceRecord(const TDeviceKey& key, const std::string& designator,
                            const char* event) {
    return {{"event", event},
            {"board", key.Board},
            {"place", key.Place},
            {"device", key.Device},
            {"designator", designator}};
}

bool IsRecordOf(const nlohmann::json& record, const TDeviceKey& key) {
    return record.value("board", "") == key.Board && record.value("place", "") == key.Place &&
           record.value("device", "") == key.Device;
}

} // namespace ostrel::bench
