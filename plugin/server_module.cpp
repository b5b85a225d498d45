#include "plugin/server_module.h"

#include "common/com/guard.h"
#include "plugin/host_references.h"
#include "plugin/preferences_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <dlfcn.h>

namespace ostrel {

namespace {
template <class T> HResult ItemAt(const std::vector<ComPtr<T>>& list, int32_t index, T** item) {
    return GuardCall([&] {
        ClearOut(item);
        if (index < 0 || index >= static_cast<int32_t>(list.size())) {
            return E_INVALIDARG;
        }
        *item = ComPtr<T>(list[index]).Detach();
        return S_OK;
    });
}

template <class T> HResult CountOf(const std::vector<ComPtr<T>>& list, int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = static_cast<int32_t>(list.size());
    });
}

// The same object, whichever of its interfaces the pointer addresses.
bool SameObject(IUnknown* a, IUnknown* b) {
    ComPtr<IUnknown> identityA;
    ComPtr<IUnknown> identityB;
    a->QueryInterface(IUnknown::IID, identityA.OutVoid());
    b->QueryInterface(IUnknown::IID, identityB.OutVoid());
    return identityA == identityB;
}

template <class T> void RemoveFrom(std::vector<ComPtr<T>>& list, IUnknown* item) {
    auto at = std::find_if(list.begin(), list.end(), [item](const ComPtr<T>& entry) {
        return SameObject(entry.Get(), item);
    });
    if (at != list.end()) {
        list.erase(at);
    }
}
} // namespace

TServerModule::TServerModule(IClient* client, WideString moduleName)
    : client_(client), moduleName_(moduleName), launcher_(std::move(moduleName)),
      processControl_(new TProcessCounter) {
    SetHostReferences(client, this);
}

TServerModule::~TServerModule() {
    ClearHostReferences();
}

HResult TServerModule::Idle() {
    return GuardCall([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
}

HResult TServerModule::DestroyDocument(IServerDocument* document) {
    return GuardCall([&] {
        RequirePointer(document);
        CheckStatus(document->ReleaseFileLock(), "release file lock");
        RemoveFrom(documents_, document);
    });
}

HResult TServerModule::GetClient(IClient** client) {
    return GuardCall([&] {
        ClearOut(client);
        *client = ComPtr<IClient>(client_).Detach();
    });
}

HResult TServerModule::GetCommandLauncher(ICommandLauncher** launcher) {
    return GuardCall([&] {
        ClearOut(launcher);
        *launcher = launcher_.Interface(static_cast<IServerModule*>(this)).Detach();
    });
}

HResult TServerModule::GetDocumentCount(int32_t* count) {
    return CountOf(documents_, count);
}

HResult TServerModule::GetDocument(int32_t index, IServerDocument** document) {
    return ItemAt(documents_, index, document);
}

HResult TServerModule::GetModuleHandle(void** handle) {
    return GuardCall([&] {
        ClearOut(handle);
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&SetHostReferences), &info) == 0 ||
            info.dli_fname == nullptr) {
            return E_FAIL;
        }
        // RTLD_NOLOAD finds the library already loaded; the extra count it
        // takes is given back at once, the handle stays valid while loaded.
        void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) {
            return E_FAIL;
        }
        dlclose(library);
        *handle = library;
        return S_OK;
    });
}

HResult TServerModule::GetModuleName(WideString* name) {
    return GuardCall([&] {
        RequirePointer(name);
        *name = moduleName_;
    });
}

HResult TServerModule::GetProcessControl(IProcessControl** control) {
    return GuardCall([&] {
        ClearOut(control);
        *control = ComPtr<IProcessControl>(processControl_.Get()).Detach();
    });
}

HResult TServerModule::GetHostItemCount(int32_t* count) {
    return CountOf(hostItems_, count);
}

HResult TServerModule::GetHostItem(int32_t index, IUnknown** item) {
    return ItemAt(hostItems_, index, item);
}

HResult TServerModule::GetOptionsView(const WideString&, IServerView** view) {
    return GuardCall([&] { ClearOut(view); });
}

HResult TServerModule::GetPanelFactory(IUnknown** factory) {
    return GuardCall([&] { ClearOut(factory); });
}

HResult TServerModule::GetViewFactory(IUnknown** factory) {
    return GuardCall([&] { ClearOut(factory); });
}

HResult TServerModule::RemoveHostItem(IUnknown* item) {
    return GuardCall([&] {
        RequirePointer(item);
        RemoveFrom(hostItems_, item);
    });
}

HResult TServerModule::AddHostItem(IUnknown* item) {
    return GuardCall([&] {
        RequirePointer(item);
        hostItems_.emplace_back(item);
    });
}

HResult TServerModule::GetPageCount(int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = pages_.Count();
    });
}

HResult TServerModule::GetPageName(int32_t index, WideString* name) {
    return GuardCall([&] {
        RequirePointer(name);
        if (index < 0 || index >= pages_.Count()) {
            return E_INVALIDARG;
        }
        *name = pages_.Name(index);
        return S_OK;
    });
}

HResult TServerModule::CreatePreferencesPage(const WideString& name, IPreferencesPage** page) {
    return GuardCall([&] {
        ClearOut(page);
        std::unique_ptr<TOptionsForm> form = pages_.Create(name);
        if (!form) {
            return E_INVALIDARG;
        }
        *page = ComPtr<IPreferencesPage>(new TPreferencesPage(name, std::move(form))).Detach();
        return S_OK;
    });
}

} // namespace ostrel
