// THostApplication: the host as a whole: its window, the options store, the portal connection, the
// loaded servers and the client they are given. Start loads the plug-in and shows its document's
// view; Shutdown destroys the documents, telling every module with a code-8 document notification,
// and releases the modules.
#pragma once

#include "api/host/server_module.h"
#include "common/com/com_ptr.h"
#include "platform/hostapp/portal_sign_in.h"

#include <QString>
#include <memory>
#include <string>

namespace ostrel {

class THostPortal;
class THostWindow;
class TServerModules;

struct THostOptions {
    // Where lib<server>.so files are found.
    QString LibraryFolder;
    // Where the options store keeps its INI files.
    QString OptionsFolder;
    // The address the sign-in dialog offers; empty: the last one used, or
    // the local portal.
    QString PortalAddress;
    // A local demonstration portal's passwords file; when it is readable the
    // sign-in dialog offers its operator account filled in.
    QString DemoAccounts;
    QString PluginName = "Ostrel";
};

class THostApplication {
public:
    THostApplication(THostOptions options, std::unique_ptr<IPortalSignIn> signIn);
    ~THostApplication();
    THostApplication(const THostApplication&) = delete;
    THostApplication& operator=(const THostApplication&) = delete;

    // Throws std::runtime_error when the plug-in cannot be loaded.
    void Start();
    void Shutdown();

    THostWindow& Window();
    IClient* Client() const;
    TServerModules& Modules();
    THostPortal& Portal();
    // The plug-in's document; none before Start and after Shutdown.
    IServerDocument* Document() const;
    // The Preferences dialog, modal.
    void ShowPreferences();
    // A box captioned "Error" over the window, with one OK button.
    void ShowError(const std::string& text);

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
};

} // namespace ostrel
