// TKorvidChainScanner: starts and stops the scanning of a workbench's chains.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"

namespace ostrel::bench {

class TKorvidWorkbench;

class TKorvidChainScanner : public TComObject<IKorvidChainScanner> {
public:
    explicit TKorvidChainScanner(ComPtr<TKorvidWorkbench> workbench);

    HResult SetScanning(bool scanning) override;

private:
    ComPtr<TKorvidWorkbench> workbench_;
};

} // namespace ostrel::bench
