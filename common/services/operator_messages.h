// Messages to the operator: an error box ("Error", OK), an information box
// ("Information") and a Yes/No confirmation where only Yes confirms.
#pragma once

#include <string>

namespace ostrel {

class IOperatorMessages {
public:
    virtual ~IOperatorMessages() = default;
    virtual void ShowError(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // True only when the operator answers Yes.
    virtual bool Confirm(const std::string& text) = 0;
};

} // namespace ostrel
