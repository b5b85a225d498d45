// The guard of the bench's interface methods: an EStatusError keeps its
// status; any other exception (an unreadable bench file, a state folder that
// cannot be written) is written to standard error after source, so that the
// person at the bench learns why, and becomes E_FAIL.
#pragma once

#include "common/com/guard.h"

#include <cstdio>
#include <exception>

namespace ostrel::bench {

template <class Body> HResult GuardBenchCall(const char* source, Body&& body) noexcept {
    return GuardCall([&] {
        try {
            return body();
        } catch (const EStatusError&) {
            throw;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", source, e.what());
            throw EStatusError(E_FAIL, e.what());
        }
    });
}

inline constexpr const char* kMorlixSource = "morlix";
inline constexpr const char* kDeviceManagerSource = "korvidmanager";

} // namespace ostrel::bench
