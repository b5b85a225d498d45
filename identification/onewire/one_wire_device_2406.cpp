#include "identification/onewire/one_wire_device_2406.h"

#include "identification/identity_record.h"
#include "identification/onewire/one_wire_manager.h"
#include "identification/onewire/one_wire_session.h"

#include <array>

namespace ostrel {

namespace {
constexpr int kStatusByteIndex = 7;
constexpr int kStatusBufferSize = 32;
} // namespace

bool TOneWireDevice_2406::ReadDevice(TOneWireManager& manager, TOneWireSession& session) {
    if (!Select(session)) {
        return false;
    }
    const TTmexFunctions& driver = session.Driver();
    std::array<uint8_t, kStatusBufferSize> status{};
    if (driver.ExtendedReadPage(session.Handle(), TmexState(), /*page=*/0, status.data(),
                                TM_MEMORY_STATUS) >= 0) {
        SetStatusByte(status[kStatusByteIndex]);
        StatusRead = true;
    }
    bool decoded = false;
    for (int page = 0; page < TIdentityPages::kPageCount; ++page) {
        TIdentityPage slot = Pages.Page(page);
        if (driver.ExtendedReadPage(session.Handle(), TmexState(), static_cast<int16_t>(page),
                                    slot.data(), TM_MEMORY_DATA) < 0) {
            continue;
        }
        if (IsPageScratched(slot)) {
            manager.Log("Page " + std::to_string(page) + " Scratched");
        } else if (IsPageUnwritten(slot)) {
            continue;
        } else if (!decoded) {
            decoded = true;
            TIdentity identity = DecodeIdentity(slot);
            ClassId = identity.ClassId;
            BatchId = identity.BatchId;
            VendorId = identity.VendorId;
            if (ClassId.starts_with("TB")) {
                manager.Log("Found Test Board");
            }
        }
    }
    return true;
}

bool TOneWireDevice_2406::ProgramPage(TOneWireManager& manager, TOneWireSession& session,
                                      int page) {
    if (!Select(session)) {
        return false;
    }
    for (int attempt = 0; attempt < kProgramAttempts; ++attempt) {
        uint8_t programMode = 8;
        int16_t result = session.Driver().ProgramBlock(
            session.Handle(), TmexState(), Pages.Page(page).data(),
            static_cast<int16_t>(kIdentityPageSize), static_cast<int16_t>(page * kIdentityPageSize),
            &programMode);
        if (result == static_cast<int16_t>(kIdentityPageSize)) {
            return true;
        }
        manager.Log("TMProgramBlock Error:" + std::to_string(result) +
                    " RetryCount: " + std::to_string(attempt));
    }
    return false;
}

} // namespace ostrel
