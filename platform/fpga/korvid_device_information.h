// TKorvidDeviceInformation: one device type of the bench, by name and code.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "platform/fpga/bench_description.h"

namespace ostrel::bench {

class TKorvidDeviceInformation : public TComObject<IKorvidDeviceInformation> {
public:
    explicit TKorvidDeviceInformation(TDeviceTypeDescription type);

    HResult GetDeviceCode(int32_t* code) override;
    HResult GetDeviceName(WideString* name) override;

private:
    TDeviceTypeDescription type_;
};

} // namespace ostrel::bench
