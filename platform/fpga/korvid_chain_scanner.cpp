#include "platform/fpga/korvid_chain_scanner.h"

#include "platform/fpga/bench_guard.h"
#include "platform/fpga/korvid_workbench.h"

namespace ostrel::bench {

TKorvidChainScanner::TKorvidChainScanner(ComPtr<TKorvidWorkbench> workbench)
    : workbench_(std::move(workbench)) {}

HResult TKorvidChainScanner::SetScanning(bool scanning) {
    return GuardBenchCall(kMorlixSource, [&] { workbench_->SetScanning(scanning); });
}

} // namespace ostrel::bench
