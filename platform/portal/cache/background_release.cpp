#include "platform/portal/cache/background_release.h"

#include "records/serializable.h"

namespace ostrel {

bool HeldOnlyHere(IPortalObject* record) {
    TSerializable* object = nullptr;
    return Succeeded(record->GetObject(&object)) && object != nullptr && object->RefCount() == 1 &&
           !object->HasOnDestroy();
}

TBackgroundRelease::~TBackgroundRelease() {
    Flush();
}

void TBackgroundRelease::Post(std::vector<ComPtr<IPortalObject>> records) {
    if (records.empty()) {
        return;
    }
    Flush();
    thread_ = std::thread([records = std::move(records)]() mutable { records.clear(); });
}

void TBackgroundRelease::Flush() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace ostrel
