// TKorvidDeviceManager: the device types of the bench file as it was when the
// manager was made.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "platform/fpga/bench_description.h"

#include <vector>

namespace ostrel::bench {

class TKorvidDeviceManager : public TComObject<IKorvidDeviceManager> {
public:
    explicit TKorvidDeviceManager(std::vector<TDeviceTypeDescription> types);

    HResult FindDeviceInformation(const WideString& deviceName,
                                  IKorvidDeviceInformation** information) override;

private:
    std::vector<TDeviceTypeDescription> types_;
};

} // namespace ostrel::bench
