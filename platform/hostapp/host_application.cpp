#include "platform/hostapp/host_application.h"

#include "api/host/notification_objects.h"
#include "common/com/guard.h"
#include "platform/hostapp/host_client.h"
#include "platform/hostapp/host_commands.h"
#include "platform/hostapp/host_portal.h"
#include "platform/hostapp/host_window.h"
#include "platform/hostapp/ini_options_store.h"
#include "platform/hostapp/messages_panel.h"
#include "platform/hostapp/periodic_calls.h"
#include "platform/hostapp/preferences_dialog.h"
#include "platform/hostapp/server_modules.h"
#include "platform/hostapp/sign_in_dialog.h"
#include "platform/hostapp/startup_messages.h"
#include "platform/hostapp/workspace/workspace_listener.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>

namespace ostrel {

namespace {
// The epm-server's own address when it runs on this machine.
const char* const kLocalPortal = "127.0.0.1:8750";
const char16_t* const kDocumentKind = u"ProductionTest";
const char16_t* const kDocumentFileName = u"ProductionTest";

// The station's processes in the host's menu.
std::vector<TProcessCommand> StationProcesses() {
    return {{"Board &Information...", "Ostrel:Configure"},
            {"&Board Action", "Ostrel:BoardAction"},
            {"&Test Action", "Ostrel:TestAction"},
            {"&User Action", "Ostrel:UserAction"}};
}

QString ToQt(const WideString& text) {
    return QString::fromStdU16String(std::u16string(text.View()));
}
} // namespace

struct THostApplication::TParts {
    THostOptions Options;
    TIniOptionsStore Store;
    TPeriodicCalls PeriodicCalls;
    TServerModules Modules;
    std::unique_ptr<THostWindow> Window;
    ComPtr<THostPortal> Portal;
    ComPtr<IClient> Client;
    ComPtr<IServerDocument> Document;
    QMetaObject::Connection IdleConnection;
    bool ImmediateRelease = false;
    bool InIdle = false;
    bool Started = false;

    explicit TParts(THostOptions options)
        : Options(std::move(options)), Store(Options.OptionsFolder),
          Modules(Options.LibraryFolder.toStdString()) {}

    // The host's own settings: the portal address last used.
    QString HostSettingsFile() const { return Store.Folder() + "/ostrel-host.ini"; }
};

THostApplication::THostApplication(THostOptions options, std::unique_ptr<IPortalSignIn> signIn)
    : parts_(std::make_unique<TParts>(std::move(options))) {
    TParts& p = *parts_;
    THostWindow::THandlers handlers;
    handlers.SignIn = [this] { Portal().SignIn(/*mode=*/1, 0, 0); };
    handlers.SignOut = [this] { Portal().SignOut(); };
    handlers.Preferences = [this] { ShowPreferences(); };
    handlers.RunProcess = [this](const std::string& process) {
        HResult status =
            Client()->RunProcess(WideString::FromUtf8(process), WideString(), /*bytes=*/0, 0);
        Window().ShowLastProcess(QString::fromStdString(process));
        if (Failed(status)) {
            ShowError(process + ": " + StatusText(status));
        }
    };
    handlers.ProcessState = [this](const std::string& process) {
        return ProcessState(Modules(), process, MakeCommandContext(parts_->Document).Get());
    };
    handlers.PortalState = [this] {
        WideString user;
        Portal().GetUserName(&user);
        return Portal().SignedIn() ? "Signed in as " + ToQt(user) : QString("Not signed in");
    };
    p.Window = std::make_unique<THostWindow>(StationProcesses(), std::move(handlers));

    QSettings settings(p.HostSettingsFile(), QSettings::IniFormat);
    QString address = p.Options.PortalAddress;
    if (address.isEmpty()) {
        address = settings.value("Portal/Address", kLocalPortal).toString();
    }
    auto broadcast = [this](INotification* notification) {
        parts_->Modules.Broadcast(notification);
        Window().UpdateCommandStates();
    };
    auto prompt = [this](QString& address, QString& user, QString& password) {
        TDemoAccount demo = ReadDemoAccount(parts_->Options.DemoAccounts);
        bool offerDemo = !demo.User.isEmpty() && (user.isEmpty() || user == demo.User);
        TSignInDialog dialog(address, offerDemo ? demo.User : user, &Window());
        if (offerDemo) {
            dialog.OfferPassword(demo.Password);
        }
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
        address = dialog.Address();
        user = dialog.User();
        password = dialog.Password();
        return true;
    };
    auto showError = [this](const std::string& text) { ShowError(text); };
    p.Portal = ComPtr<THostPortal>(
        new THostPortal(std::move(signIn), address, broadcast, prompt, showError));

    THostParts client;
    client.MainWindow = [this] { return static_cast<TWindowHandle>(&Window()); };
    client.Modules = &p.Modules;
    client.Options = &p.Store;
    client.Portal = ComPtr<IHostPortal>(p.Portal.Get());
    client.PeriodicCalls = &p.PeriodicCalls;
    client.RecordEditing = [this] { return Window().RecordEditingMode(); };
    client.ImmediateRelease = [this] { return parts_->ImmediateRelease; };
    client.CommandTarget = [this] {
        return MakeCommandTarget([this] { Window().UpdateCommandStates(); });
    };
    client.CommandContext = [this] { return MakeCommandContext(parts_->Document); };
    client.ReportLoadFailure = [this](const std::string& reason) {
        Window().MessagesPanel()->OnMessage({"[Error]", reason, "Host", "", 0});
    };
    p.Client = ComPtr<IClient>(new THostClient(std::move(client)));
    p.Modules.SetClient(p.Client.Get());

    SetStartupMessageSink([this](const QString& text) {
        Window().MessagesPanel()->OnOutputLine(text.toStdString());
        Window().statusBar()->showMessage(text, 3000);
    });
    SetWorkspaceListener(p.Window->MessagesPanel());
}

THostApplication::~THostApplication() {
    Shutdown();
    SetWorkspaceListener(nullptr);
    SetStartupMessageSink(nullptr);
}

void THostApplication::Start() {
    TParts& p = *parts_;
    ComPtr<IServerModule> plugin = p.Modules.Load(p.Options.PluginName.toStdString());
    p.Started = true;
    CheckStatus(plugin->CreateDocument(kDocumentKind, kDocumentFileName, p.Document.Out()),
                "create document");
    RequirePointer(p.Document.Get());
    ComPtr<IServerView> view;
    CheckStatus(p.Document->GetView(0, view.Out()), "document view");
    CheckStatus(view->SetParentWindow(p.Window->ViewArea()), "embed view");
    WideString caption;
    CheckStatus(view->GetCaption(&caption), "view caption");
    p.Window->setWindowTitle(ToQt(caption) + " - Ostrel");
    p.Modules.Broadcast(
        MakeNotification<TNotificationWithCode<ISystemNotification>>(kSystemRandomReseed).Get());
    p.IdleConnection = QObject::connect(QAbstractEventDispatcher::instance(),
                                        &QAbstractEventDispatcher::aboutToBlock, [this] {
                                            TParts& parts = *parts_;
                                            if (parts.InIdle) {
                                                return;
                                            }
                                            parts.InIdle = true;
                                            parts.Modules.Idle();
                                            parts.InIdle = false;
                                        });
    p.Window->UpdateCommandStates();
}

void THostApplication::Shutdown() {
    TParts& p = *parts_;
    if (!p.Started) {
        return;
    }
    p.Started = false;
    QObject::disconnect(p.IdleConnection);
    p.ImmediateRelease = true;
    QSettings settings(p.HostSettingsFile(), QSettings::IniFormat);
    settings.setValue("Portal/Address", p.Portal->Address());

    for (const ComPtr<IServerModule>& module : p.Modules.All()) {
        int32_t count = 0;
        CheckStatus(module->GetDocumentCount(&count), "document count");
        std::vector<ComPtr<IServerDocument>> documents;
        for (int32_t index = 0; index < count; ++index) {
            ComPtr<IServerDocument> document;
            CheckStatus(module->GetDocument(index, document.Out()), "document");
            documents.push_back(document);
        }
        for (const ComPtr<IServerDocument>& document : documents) {
            ComPtr<IServerView> view;
            if (Succeeded(document->GetView(0, view.Out())) && view) {
                view->SetParentWindow(nullptr);
            }
            CheckStatus(module->DestroyDocument(document.Get()), "destroy document");
            WideString fileName;
            CheckStatus(document->GetFileName(&fileName), "file name");
            p.Modules.Broadcast(MakeNotification<TDocumentNotification>(
                                    kDocumentDestroyed, document, fileName, WideString())
                                    .Get());
        }
    }
    p.Document = nullptr;
    p.Modules.ReleaseAll();
}

THostWindow& THostApplication::Window() {
    return *parts_->Window;
}
IClient* THostApplication::Client() const {
    return parts_->Client.Get();
}
TServerModules& THostApplication::Modules() {
    return parts_->Modules;
}
THostPortal& THostApplication::Portal() {
    return *parts_->Portal;
}
IServerDocument* THostApplication::Document() const {
    return parts_->Document.Get();
}

void THostApplication::ShowError(const std::string& text) {
    QMessageBox::critical(&Window(), "Error", QString::fromStdString(text), QMessageBox::Ok);
}

void THostApplication::ShowPreferences() {
    TPreferencesDialog dialog(parts_->Modules.All(), &Window());
    dialog.exec();
}

} // namespace ostrel
