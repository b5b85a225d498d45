#include "plugin/services/plugin_services.h"

#include "common/services/services.h"
#include "identification/qt_printer_settings_dialog.h"
#include "plugin/services/host_settings.h"
#include "plugin/services/qt_busy_cursor.h"
#include "plugin/services/qt_clock.h"
#include "plugin/services/qt_event_loop.h"
#include "plugin/services/qt_operator_messages.h"
#include "plugin/services/qt_web_browser.h"

#include <optional>

namespace ostrel {

struct TPluginServices::TParts {
    TParts(IClient* client, QWidget* owner) : Messages(owner), PrinterDialog(owner) {
        if (client != nullptr) {
            Settings.emplace(*client);
        }
    }

    TQtOperatorMessages Messages;
    TQtClock Clock;
    TQtBusyCursor Cursor;
    TQtWebBrowser Browser;
    TQtEventLoop EventLoop;
    TQtPrinterSettingsDialog PrinterDialog;
    std::optional<THostSettings> Settings;
    std::optional<TScopedDefaultServices> Scope;
};

TPluginServices::TPluginServices(IClient* client, QWidget* owner)
    : parts_(std::make_unique<TParts>(client, owner)) {
    TParts& p = *parts_;
    p.Scope.emplace(TServiceSet{.Messages = &p.Messages,
                                .Clock = &p.Clock,
                                .Cursor = &p.Cursor,
                                .Browser = &p.Browser,
                                .Settings = p.Settings ? &*p.Settings : nullptr,
                                .EventLoop = &p.EventLoop,
                                .PrinterDialog = &p.PrinterDialog});
}

TPluginServices::~TPluginServices() = default;

} // namespace ostrel
