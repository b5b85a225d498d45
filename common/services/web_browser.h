// Opens a web address in the user's browser.
#pragma once

#include <string>

namespace ostrel {

class IWebBrowser {
public:
    virtual ~IWebBrowser() = default;
    // False when the address could not be handed to a browser.
    virtual bool OpenUrl(const std::string& url) = 0;
};

} // namespace ostrel
