// The process's workspaces: one per bench file and state folder, made and
// first scanned when it is first asked for and kept until the library is
// unloaded, so that designators set on entries hold for the workspace's life.
#pragma once

#include "common/com/com_ptr.h"
#include "platform/fpga/korvid_workbench.h"

namespace ostrel::bench {

// The workspace of the current setting (bench_setting.h). Throws EBenchError
// when there is no setting or the first scan cannot read the bench file; no
// workspace is kept then, so the next call tries again.
ComPtr<TKorvidWorkbench> CurrentWorkbench();

} // namespace ostrel::bench
