// TKorvidBoard: a board of the bench as one scan found it: its port, its
// controller and its board, hard and soft chains.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_description.h"
#include "platform/fpga/bench_session.h"
#include "platform/fpga/korvid_chain_entry.h"
#include "platform/fpga/korvid_device.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::bench {

class TKorvidBoard : public TComObject<IKorvidBoard> {
public:
    TKorvidBoard(const std::shared_ptr<TBenchSession>& session,
                 const TBoardDescription& description);

    HResult GetController(IKorvidDevice** controller) override;
    HResult GetPortID(WideString* portId) override;
    HResult GetBoardChainCount(int32_t* count) override;
    HResult GetHardChainCount(int32_t* count) override;
    HResult GetSoftChainCount(int32_t* count) override;
    HResult GetBoardChainEntry(int32_t index, IKorvidChainEntry** entry) override;
    HResult GetHardChainEntry(int32_t index, IKorvidChainEntry** entry) override;
    HResult GetSoftChainEntry(int32_t index, IKorvidChainEntry** entry) override;

    const std::string& PortId() const { return portId_; }
    // The device that the process "ProgramFirmware" programs; empty for none.
    ComPtr<TKorvidDevice> FirmwareDevice() const;

private:
    HResult GetCount(TChainKind kind, int32_t* count);
    HResult GetEntry(TChainKind kind, int32_t index, IKorvidChainEntry** entry);

    std::string portId_;
    std::string firmwareDevice_;
    ComPtr<TKorvidDevice> controller_;
    std::array<std::vector<ComPtr<TKorvidChainEntry>>, kChainKinds> chains_;
};

} // namespace ostrel::bench
