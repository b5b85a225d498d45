#include "plugin/services/qt_web_browser.h"

#include <QDesktopServices>
#include <QUrl>

namespace ostrel {

bool TQtWebBrowser::OpenUrl(const std::string& url) {
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    return address.isValid() && QDesktopServices::openUrl(address);
}

} // namespace ostrel
