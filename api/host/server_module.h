// IServerModule: how the host drives a loaded plug-in. Slots in declaration
// order.
#pragma once

#include "api/host/client.h"
#include "api/host/command_launcher.h"
#include "api/host/notification.h"
#include "api/host/preferences_page.h"
#include "api/host/server_document.h"
#include "api/host/server_view.h"
#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

// A counter the host may read, raise, lower and set.
class IProcessControl : public IUnknown {
public:
    static constexpr Guid IID = "{25421081-86D1-4877-907A-7BA35FCBBC24}"_guid;
    virtual HResult GetCount(int32_t* count) = 0;
    virtual HResult Increment() = 0;
    virtual HResult Decrement() = 0;
    virtual HResult SetCount(int32_t count) = 0;
};

class IServerModule : public IUnknown {
public:
    static constexpr Guid IID = "{CF7702C4-5044-49E3-BE46-37B9F8FB8203}"_guid;

    virtual HResult Idle() = 0;
    virtual HResult ReceiveNotification(INotification* notification) = 0;
    virtual HResult CreateDocument(const WideString& kind, const WideString& fileName,
                                   IServerDocument** document) = 0;
    virtual HResult DestroyDocument(IServerDocument* document) = 0;
    virtual HResult GetClient(IClient** client) = 0;
    virtual HResult GetCommandLauncher(ICommandLauncher** launcher) = 0;
    virtual HResult GetDocumentCount(int32_t* count) = 0;
    virtual HResult GetDocument(int32_t index, IServerDocument** document) = 0;
    // A handle of the loaded library that dlsym accepts.
    virtual HResult GetModuleHandle(void** handle) = 0;
    virtual HResult GetModuleName(WideString* name) = 0;
    virtual HResult GetProcessControl(IProcessControl** control) = 0;
    virtual HResult GetHostItemCount(int32_t* count) = 0;
    virtual HResult GetHostItem(int32_t index, IUnknown** item) = 0;
    virtual HResult GetOptionsView(const WideString& kind, IServerView** view) = 0;
    virtual HResult GetPanelFactory(IUnknown** factory) = 0;
    virtual HResult GetViewFactory(IUnknown** factory) = 0;
    virtual HResult RemoveHostItem(IUnknown* item) = 0;
    virtual HResult AddHostItem(IUnknown* item) = 0;
    virtual HResult CreateDocumentWithFlag(const WideString& kind, const WideString& fileName,
                                           int32_t flag, IServerDocument** document) = 0;
};

// The module's preferences pages, which the host lists in its Preferences
// dialog.
class IPreferencesPageFactory : public IUnknown {
public:
    static constexpr Guid IID = "{4D14D3A6-FEF5-475E-9D1B-1866E652B5B4}"_guid;
    virtual HResult GetPageCount(int32_t* count) = 0;
    virtual HResult GetPageName(int32_t index, WideString* name) = 0;
    // A new page of the registered name (compared without regard to case);
    // E_INVALIDARG for an unknown name.
    virtual HResult CreatePreferencesPage(const WideString& name, IPreferencesPage** page) = 0;
};

} // namespace ostrel
