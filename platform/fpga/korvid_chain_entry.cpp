#include "platform/fpga/korvid_chain_entry.h"

#include "platform/fpga/bench_guard.h"

namespace ostrel::bench {

TKorvidChainEntry::TKorvidChainEntry(std::shared_ptr<TBenchSession> session, TDeviceKey key,
                                     std::string name, ComPtr<TKorvidDevice> device)
    : session_(std::move(session)), key_(std::move(key)), name_(std::move(name)),
      device_(std::move(device)) {}

HResult TKorvidChainEntry::GetDevice(IKorvidDevice** device) {
    return GuardBenchCall(kMorlixSource, [&] {
        ClearOut(device);
        if (!device_) {
            return S_FALSE;
        }
        *device = ComPtr<IKorvidDevice>(device_.Get()).Detach();
        return S_OK;
    });
}

HResult TKorvidChainEntry::GetEntryName(WideString* name) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(name);
        *name = WideString::FromUtf8(session_->Designator(key_).value_or(name_));
    });
}

HResult TKorvidChainEntry::SetDesignator(const WideString& designator) {
    return GuardBenchCall(kMorlixSource,
                          [&] { session_->SetDesignator(key_, designator.ToUtf8()); });
}

} // namespace ostrel::bench
