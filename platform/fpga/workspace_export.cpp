// libmorlix.so's workspace export.
#include "api/fpga/korvid.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_guard.h"
#include "platform/fpga/workspace_registry.h"

extern "C" __attribute__((visibility("default"))) ostrel::HResult
GetKorvidWorkspace(ostrel::IKorvidWorkbench** workbench) {
    using namespace ostrel;
    return bench::GuardBenchCall(bench::kMorlixSource, [&] {
        ClearOut(workbench);
        *workbench = ComPtr<IKorvidWorkbench>(bench::CurrentWorkbench().Get()).Detach();
    });
}
