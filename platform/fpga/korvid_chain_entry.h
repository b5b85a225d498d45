// TKorvidChainEntry: one entry of a board's chain, with or without a device.
// Its name is the designator last set on it, else the bench's entry name.
#pragma once

#include "api/fpga/korvid.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "platform/fpga/bench_session.h"
#include "platform/fpga/korvid_device.h"

#include <memory>
#include <string>

namespace ostrel::bench {

class TKorvidChainEntry : public TComObject<IKorvidChainEntry> {
public:
    // key: the device's key, or for an entry without a device one that names
    // its position; a designator set on the entry is kept under it.
    TKorvidChainEntry(std::shared_ptr<TBenchSession> session, TDeviceKey key, std::string name,
                      ComPtr<TKorvidDevice> device);

    HResult GetDevice(IKorvidDevice** device) override;
    HResult GetEntryName(WideString* name) override;
    HResult SetDesignator(const WideString& designator) override;

    const ComPtr<TKorvidDevice>& Device() const { return device_; }

private:
    std::shared_ptr<TBenchSession> session_;
    TDeviceKey key_;
    std::string name_;
    ComPtr<TKorvidDevice> device_;
};

} // namespace ostrel::bench
