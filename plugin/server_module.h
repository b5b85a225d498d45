// TServerModule: the framework's module: the client, the module name, the
// command launcher, the process control, the document list, the list of host
// items and the registry of preferences pages. Creating documents and
// receiving notifications are the concrete module's.
#pragma once

#include "api/host/server_module.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/process_counter.h"
#include "plugin/command_launcher.h"
#include "plugin/page_registry.h"

#include <vector>

namespace ostrel {

class TServerModule : public TComObject<IServerModule, IPreferencesPageFactory> {
public:
    HResult Idle() override;
    // The document releases its file lock, then leaves the document list.
    HResult DestroyDocument(IServerDocument* document) override;
    HResult GetClient(IClient** client) override;
    HResult GetCommandLauncher(ICommandLauncher** launcher) override;
    HResult GetDocumentCount(int32_t* count) override;
    HResult GetDocument(int32_t index, IServerDocument** document) override;
    HResult GetModuleHandle(void** handle) override;
    HResult GetModuleName(WideString* name) override;
    HResult GetProcessControl(IProcessControl** control) override;
    HResult GetHostItemCount(int32_t* count) override;
    HResult GetHostItem(int32_t index, IUnknown** item) override;
    // This framework offers no options views, panels or view factories.
    HResult GetOptionsView(const WideString& kind, IServerView** view) override;
    HResult GetPanelFactory(IUnknown** factory) override;
    HResult GetViewFactory(IUnknown** factory) override;
    HResult RemoveHostItem(IUnknown* item) override;
    HResult AddHostItem(IUnknown* item) override;

    HResult GetPageCount(int32_t* count) override;
    HResult GetPageName(int32_t index, WideString* name) override;
    HResult CreatePreferencesPage(const WideString& name, IPreferencesPage** page) override;

protected:
    // Stores the client and this module's interface process-wide.
    TServerModule(IClient* client, WideString moduleName);
    // Clears the process-wide references.
    ~TServerModule() override;

    IClient* Client() const { return client_.Get(); }
    TCommandLauncher& Launcher() { return launcher_; }
    TPageRegistry& Pages() { return pages_; }
    std::vector<ComPtr<IServerDocument>>& Documents() { return documents_; }

private:
    ComPtr<IClient> client_;
    WideString moduleName_;
    TCommandLauncher launcher_;
    ComPtr<TProcessCounter> processControl_;
    std::vector<ComPtr<IServerDocument>> documents_;
    std::vector<ComPtr<IUnknown>> hostItems_;
    TPageRegistry pages_;
};

} // namespace ostrel
