// libkorvidmanager.so's export: a device manager over the device types of the
// bench file named by OSTREL_BENCH, read at every call.
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_file.h"
#include "platform/fpga/bench_guard.h"
#include "platform/fpga/bench_setting.h"
#include "platform/fpga/korvid_device_manager.h"

extern "C" __attribute__((visibility("default"))) ostrel::HResult
GetDeviceManager(ostrel::IKorvidDeviceManager** manager) {
    using namespace ostrel;
    return bench::GuardBenchCall(bench::kDeviceManagerSource, [&] {
        ClearOut(manager);
        bench::TBenchDescription bench = bench::ReadBenchFile(bench::BenchFileSetting());
        *manager = ComPtr<IKorvidDeviceManager>(
                       new bench::TKorvidDeviceManager(std::move(bench.DeviceTypes)))
                       .Detach();
    });
}
