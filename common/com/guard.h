// The seam between exceptions inside a module and statuses at its interfaces.
// GuardCall runs an interface method's body and turns any escaping exception
// into a status; CheckStatus raises a failing status coming back from another
// module as an EStatusError.
#pragma once

#include "common/com/hresult.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace ostrel {

class EStatusError : public std::runtime_error {
public:
    EStatusError(HResult status, const std::string& context);
    HResult Status() const { return status_; }

private:
    HResult status_;
};

// Raises EStatusError for a failing status; returns it otherwise.
HResult CheckStatus(HResult status, const std::string& context = {});

// Raises EStatusError(E_POINTER) for a null pointer argument.
template <class T> void RequirePointer(T* pointer) {
    if (pointer == nullptr) {
        throw EStatusError(E_POINTER, "null pointer argument");
    }
}

// Runs body; returns its status (or S_OK when it returns nothing). An
// EStatusError becomes its own status; any other exception becomes
// forException. Never throws.
template <class Body> HResult GuardCall(Body&& body, HResult forException = E_UNEXPECTED) noexcept {
    try {
        if constexpr (std::is_same_v<std::invoke_result_t<Body>, void>) {
            body();
            return S_OK;
        } else {
            return static_cast<HResult>(body());
        }
    } catch (const EStatusError& e) {
        return Failed(e.Status()) ? e.Status() : forException;
    } catch (...) {
        return forException;
    }
}

// Clears an out parameter on entry to an interface method.
template <class T> void ClearOut(T** out) {
    RequirePointer(out);
    *out = nullptr;
}

} // namespace ostrel
