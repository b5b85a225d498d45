#include "platform/fpga/korvid_device_manager.h"

#include "common/ascii_text.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_guard.h"
#include "platform/fpga/korvid_device_information.h"

#include <algorithm>

namespace ostrel::bench {

namespace {
bool Names(const TDeviceTypeDescription& type, const std::string& name) {
    return SameAsciiText(type.Name, name) ||
           std::any_of(
               type.Designators.begin(), type.Designators.end(),
               [&](const std::string& designator) { return SameAsciiText(designator, name); });
}
} // namespace

TKorvidDeviceManager::TKorvidDeviceManager(std::vector<TDeviceTypeDescription> types)
    : types_(std::move(types)) {}

HResult TKorvidDeviceManager::FindDeviceInformation(const WideString& deviceName,
                                                    IKorvidDeviceInformation** information) {
    return GuardBenchCall(kDeviceManagerSource, [&] {
        ClearOut(information);
        std::string name = deviceName.ToUtf8();
        auto found =
            std::find_if(types_.begin(), types_.end(),
                         [&](const TDeviceTypeDescription& type) { return Names(type, name); });
        if (found == types_.end()) {
            return S_FALSE;
        }
        *information =
            ComPtr<IKorvidDeviceInformation>(new TKorvidDeviceInformation(*found)).Detach();
        return S_OK;
    });
}

} // namespace ostrel::bench
