// TKorvidWorkbench: the workspace of a simulated bench. A scan reads the
// bench file anew and finds its boards; what is set on entries and the
// devices' programming attempts outlive scans in the bench session.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_session.h"
#include "platform/fpga/korvid_board.h"

#include <memory>
#include <string_view>
#include <vector>

namespace ostrel::bench {

class TKorvidWorkbench : public TComObject<IKorvidWorkbench> {
public:
    // Scanning from the start; call Scan for the first boards.
    explicit TKorvidWorkbench(std::shared_ptr<TBenchSession> session);

    HResult GetBoardCount(int32_t* count) override;
    HResult GetBoard(int32_t index, IKorvidBoard** board) override;
    HResult GetChainScanner(IKorvidChainScanner** scanner) override;

    // Forgets the boards, then reads the bench file and finds them anew.
    // Throws EBenchError for a bench file that cannot be read; no boards are
    // left then.
    void Scan();
    // true after false scans; see IKorvidChainScanner.
    void SetScanning(bool scanning);
    // The board on the port (compared without regard to case), or empty.
    ComPtr<TKorvidBoard> FindBoard(std::string_view portId) const;

private:
    std::shared_ptr<TBenchSession> session_;
    std::vector<ComPtr<TKorvidBoard>> boards_;
    bool scanning_ = true;
};

} // namespace ostrel::bench
