// TBackgroundRelease: destroys records on a thread of its own. Freeing the
// ten thousand entries of a large class info takes milliseconds that the
// caller need not wait for. Reference counts are not atomic, so only records
// that nothing else can reach may be handed over (see HeldOnlyHere).
#pragma once

#include "common/com/com_ptr.h"
#include "records/portal_interfaces.h"

#include <thread>
#include <vector>

namespace ostrel {

// True when the caller's one reference is all that holds the record and its
// destruction runs nothing but its own: no destruction handler. Whether the
// record holds other records is for the caller to know from its class.
bool HeldOnlyHere(IPortalObject* record);

class TBackgroundRelease {
public:
    TBackgroundRelease() = default;
    // Waits until the records handed over are gone.
    ~TBackgroundRelease();
    TBackgroundRelease(const TBackgroundRelease&) = delete;
    TBackgroundRelease& operator=(const TBackgroundRelease&) = delete;

    // Releases the records on the release thread; returns at once unless the
    // records handed over before are still being released.
    void Post(std::vector<ComPtr<IPortalObject>> records);
    // Waits until the records handed over so far are gone.
    void Flush();

private:
    std::thread thread_;
};

} // namespace ostrel
