#include "platform/fpga/korvid_board.h"

#include "platform/fpga/bench_guard.h"

namespace ostrel::bench {

TKorvidBoard::TKorvidBoard(const std::shared_ptr<TBenchSession>& session,
                           const TBoardDescription& description)
    : portId_(description.PortId), firmwareDevice_(description.FirmwareDevice) {
    if (description.Controller) {
        controller_ = ComPtr<TKorvidDevice>(new TKorvidDevice(
            session, TDeviceKey{portId_, kControllerPlace, description.Controller->Id},
            *description.Controller));
    }
    for (size_t kind = 0; kind < kChainKinds; ++kind) {
        const auto& entries = description.Chains[kind];
        for (size_t index = 0; index < entries.size(); ++index) {
            const TEntryDescription& entry = entries[index];
            // An entry without a device keeps its designator by position.
            TDeviceKey key{portId_, kChainPlaces[kind],
                           entry.Device ? entry.Device->Id : "#" + std::to_string(index)};
            ComPtr<TKorvidDevice> device;
            if (entry.Device) {
                device = ComPtr<TKorvidDevice>(new TKorvidDevice(session, key, *entry.Device));
            }
            chains_[kind].push_back(ComPtr<TKorvidChainEntry>(
                new TKorvidChainEntry(session, key, entry.Name, std::move(device))));
        }
    }
}

ComPtr<TKorvidDevice> TKorvidBoard::FirmwareDevice() const {
    if (controller_ && controller_->Id() == firmwareDevice_) {
        return controller_;
    }
    for (const auto& chain : chains_) {
        for (const auto& entry : chain) {
            if (entry->Device() && entry->Device()->Id() == firmwareDevice_) {
                return entry->Device();
            }
        }
    }
    return {};
}

HResult TKorvidBoard::GetController(IKorvidDevice** controller) {
    return GuardBenchCall(kMorlixSource, [&] {
        ClearOut(controller);
        if (!controller_) {
            return S_FALSE;
        }
        *controller = ComPtr<IKorvidDevice>(controller_.Get()).Detach();
        return S_OK;
    });
}

HResult TKorvidBoard::GetPortID(WideString* portId) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(portId);
        *portId = WideString::FromUtf8(portId_);
    });
}

HResult TKorvidBoard::GetCount(TChainKind kind, int32_t* count) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(count);
        *count = static_cast<int32_t>(chains_[static_cast<size_t>(kind)].size());
    });
}

HResult TKorvidBoard::GetEntry(TChainKind kind, int32_t index, IKorvidChainEntry** entry) {
    return GuardBenchCall(kMorlixSource, [&] {
        ClearOut(entry);
        const auto& chain = chains_[static_cast<size_t>(kind)];
        if (index < 0 || static_cast<size_t>(index) >= chain.size()) {
            throw EStatusError(E_INVALIDARG, "no chain entry at that index");
        }
        *entry = ComPtr<IKorvidChainEntry>(chain[static_cast<size_t>(index)].Get()).Detach();
    });
}

HResult TKorvidBoard::GetBoardChainCount(int32_t* count) {
    return GetCount(TChainKind::Board, count);
}
HResult TKorvidBoard::GetHardChainCount(int32_t* count) {
    return GetCount(TChainKind::Hard, count);
}
HResult TKorvidBoard::GetSoftChainCount(int32_t* count) {
    return GetCount(TChainKind::Soft, count);
}
HResult TKorvidBoard::GetBoardChainEntry(int32_t index, IKorvidChainEntry** entry) {
    return GetEntry(TChainKind::Board, index, entry);
}
HResult TKorvidBoard::GetHardChainEntry(int32_t index, IKorvidChainEntry** entry) {
    return GetEntry(TChainKind::Hard, index, entry);
}
HResult TKorvidBoard::GetSoftChainEntry(int32_t index, IKorvidChainEntry** entry) {
    return GetEntry(TChainKind::Soft, index, entry);
}

} // namespace ostrel::bench
