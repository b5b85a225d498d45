// The host notification the controller broadcasts about the workspace's
// devices: a code on both the host's code-carrying notification and the
// workspace's own notification interface.
#pragma once

#include "api/fpga/korvid.h"
#include "api/host/notification_objects.h"

namespace ostrel {

// A device's designator was changed to the one the test programme expects.
inline constexpr int32_t kKorvidDesignatorAligned = 12;

class TKorvidNotification : public TNotificationWithCode<IKorvidNotification> {
public:
    using TNotificationWithCode::TNotificationWithCode;
};

} // namespace ostrel
