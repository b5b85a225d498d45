// TMorlixModule: the server module "Morlix" that the host gets from
// ServerFactory. It offers the command launcher with "ProgramFirmware", the
// process control and the host's item list; it has no documents, views or
// preferences pages.
#pragma once

#include "api/host/server_module.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/process_counter.h"
#include "platform/fpga/morlix_launcher.h"

#include <vector>

namespace ostrel::bench {

inline constexpr const char16_t* kMorlixModuleName = u"Morlix";

class TMorlixModule : public TComObject<IServerModule> {
public:
    explicit TMorlixModule(IClient* client);

    HResult Idle() override;
    HResult ReceiveNotification(INotification* notification) override;
    // E_NOTIMPL: the server has no documents.
    HResult CreateDocument(const WideString& kind, const WideString& fileName,
                           IServerDocument** document) override;
    HResult DestroyDocument(IServerDocument* document) override;
    HResult GetClient(IClient** client) override;
    HResult GetCommandLauncher(ICommandLauncher** launcher) override;
    HResult GetDocumentCount(int32_t* count) override;
    // E_INVALIDARG: there is no document at any index.
    HResult GetDocument(int32_t index, IServerDocument** document) override;
    HResult GetModuleHandle(void** handle) override;
    HResult GetModuleName(WideString* name) override;
    HResult GetProcessControl(IProcessControl** control) override;
    HResult GetHostItemCount(int32_t* count) override;
    HResult GetHostItem(int32_t index, IUnknown** item) override;
    // None: the server offers no options views, panels or view factories.
    HResult GetOptionsView(const WideString& kind, IServerView** view) override;
    HResult GetPanelFactory(IUnknown** factory) override;
    HResult GetViewFactory(IUnknown** factory) override;
    HResult RemoveHostItem(IUnknown* item) override;
    HResult AddHostItem(IUnknown* item) override;
    // E_NOTIMPL: the server has no documents.
    HResult CreateDocumentWithFlag(const WideString& kind, const WideString& fileName, int32_t flag,
                                   IServerDocument** document) override;

private:
    ComPtr<IClient> client_;
    ComPtr<TMorlixLauncher> launcher_;
    ComPtr<TProcessCounter> processCounter_;
    std::vector<ComPtr<IUnknown>> hostItems_;
};

} // namespace ostrel::bench
