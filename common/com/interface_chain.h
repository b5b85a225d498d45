// FindInterfaceInChain: answers QueryInterface along an interface's chain of
// bases. An interface that extends another names it as BaseInterface, so a
// query for the base finds the derived interface's object too.
#pragma once

#include "common/com/iunknown.h"

namespace ostrel {

// Fills *object with self when iid names I or one of its bases; takes no
// reference.
template <class I> bool FindInterfaceInChain(I* self, const Guid& iid, void** object) {
    if (iid == I::IID) {
        *object = self;
        return true;
    }
    if constexpr (requires { typename I::BaseInterface; }) {
        return FindInterfaceInChain<typename I::BaseInterface>(self, iid, object);
    } else {
        return false;
    }
}

} // namespace ostrel
