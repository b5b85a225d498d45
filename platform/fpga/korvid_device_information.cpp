#include "platform/fpga/korvid_device_information.h"

#include "platform/fpga/bench_guard.h"

namespace ostrel::bench {

TKorvidDeviceInformation::TKorvidDeviceInformation(TDeviceTypeDescription type)
    : type_(std::move(type)) {}

HResult TKorvidDeviceInformation::GetDeviceCode(int32_t* code) {
    return GuardBenchCall(kDeviceManagerSource, [&] {
        RequirePointer(code);
        *code = type_.Code;
    });
}

HResult TKorvidDeviceInformation::GetDeviceName(WideString* name) {
    return GuardBenchCall(kDeviceManagerSource, [&] {
        RequirePointer(name);
        *name = WideString::FromUtf8(type_.Name);
    });
}

} // namespace ostrel::bench
