#include "platform/fpga/korvid_workbench.h"

#include "common/ascii_text.h"
#include "platform/fpga/bench_guard.h"
#include "platform/fpga/korvid_chain_scanner.h"

namespace ostrel::bench {

TKorvidWorkbench::TKorvidWorkbench(std::shared_ptr<TBenchSession> session)
    : session_(std::move(session)) {}

void TKorvidWorkbench::Scan() {
    boards_.clear();
    TBenchDescription bench = session_->ReadBench();
    for (const TBoardDescription& board : bench.Boards) {
        boards_.push_back(ComPtr<TKorvidBoard>(new TKorvidBoard(session_, board)));
    }
}

void TKorvidWorkbench::SetScanning(bool scanning) {
    bool starts = scanning && !scanning_;
    scanning_ = scanning;
    if (starts) {
        Scan();
    }
}

ComPtr<TKorvidBoard> TKorvidWorkbench::FindBoard(std::string_view portId) const {
    for (const ComPtr<TKorvidBoard>& board : boards_) {
        if (SameAsciiText(board->PortId(), portId)) {
            return board;
        }
    }
    return {};
}

HResult TKorvidWorkbench::GetBoardCount(int32_t* count) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(count);
        *count = static_cast<int32_t>(boards_.size());
    });
}

HResult TKorvidWorkbench::GetBoard(int32_t index, IKorvidBoard** board) {
    return GuardBenchCall(kMorlixSource, [&] {
        ClearOut(board);
        if (index < 0 || static_cast<size_t>(index) >= boards_.size()) {
            throw EStatusError(E_INVALIDARG, "no board at that index");
        }
        *board = ComPtr<IKorvidBoard>(boards_[static_cast<size_t>(index)].Get()).Detach();
    });
}

HResult TKorvidWorkbench::GetChainScanner(IKorvidChainScanner** scanner) {
    return GuardBenchCall(kMorlixSource, [&] {
        ClearOut(scanner);
        *scanner =
            ComPtr<IKorvidChainScanner>(new TKorvidChainScanner(ComPtr<TKorvidWorkbench>(this)))
                .Detach();
    });
}

} // namespace ostrel::bench
