// Opens web addresses with the desktop's handler (xdg-open on Linux).
#pragma once

#include "common/services/web_browser.h"

namespace ostrel {

class TQtWebBrowser : public IWebBrowser {
public:
    bool OpenUrl(const std::string& url) override;
};

} // namespace ostrel
