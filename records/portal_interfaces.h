// IPortalObject, the interface every portal record answers (copying and
// identity).
#pragma once

#include "common/com/date_time.h"
#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

namespace ostrel {

class TSerializable;

class IPortalObject : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{35D59865-D841-4B74-A9A6-6CEB8FAB52C2}"_guid;

    // A new independent record of the same class with copies of every field
    // and list entry.
    virtual HResult Clone(IPortalObject** copy) = 0;
    // Copies this record's fields into target when target supports this
    // record's own interface; otherwise copies nothing. S_OK either way.
    virtual HResult AssignTo(IPortalObject* target) = 0;
    // The implementing record object (no reference is taken); meaningful only
    // to code linked with librecords.
    virtual HResult GetObject(TSerializable** object) = 0;
    // The class name, for example "TEPM_Board".
    virtual HResult GetClassName(WideString* name) = 0;
};

} // namespace ostrel
