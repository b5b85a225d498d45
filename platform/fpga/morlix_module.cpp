#include "platform/fpga/morlix_module.h"

#include "common/com/guard.h"

#include <algorithm>
#include <dlfcn.h>

namespace ostrel::bench {

namespace {
// An address inside this library, for dladdr.
const char kLibraryAnchor = 0;
} // namespace

TMorlixModule::TMorlixModule(IClient* client)
    : client_(client), launcher_(new TMorlixLauncher()), processCounter_(new TProcessCounter()) {}

HResult TMorlixModule::Idle() {
    return S_OK;
}

HResult TMorlixModule::ReceiveNotification(INotification*) {
    return S_OK;
}

HResult TMorlixModule::CreateDocument(const WideString&, const WideString&,
                                      IServerDocument** document) {
    return GuardCall([&] {
        ClearOut(document);
        return E_NOTIMPL;
    });
}

HResult TMorlixModule::CreateDocumentWithFlag(const WideString&, const WideString&, int32_t,
                                              IServerDocument** document) {
    return GuardCall([&] {
        ClearOut(document);
        return E_NOTIMPL;
    });
}

HResult TMorlixModule::DestroyDocument(IServerDocument*) {
    return S_OK;
}

HResult TMorlixModule::GetClient(IClient** client) {
    return GuardCall([&] {
        ClearOut(client);
        *client = ComPtr<IClient>(client_).Detach();
    });
}

HResult TMorlixModule::GetCommandLauncher(ICommandLauncher** launcher) {
    return GuardCall([&] {
        ClearOut(launcher);
        *launcher = ComPtr<ICommandLauncher>(launcher_.Get()).Detach();
    });
}

HResult TMorlixModule::GetDocumentCount(int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = 0;
    });
}

HResult TMorlixModule::GetDocument(int32_t, IServerDocument** document) {
    return GuardCall([&] {
        ClearOut(document);
        return E_INVALIDARG;
    });
}

HResult TMorlixModule::GetModuleHandle(void** handle) {
    return GuardCall([&] {
        ClearOut(handle);
        Dl_info info{};
        if (dladdr(&kLibraryAnchor, &info) == 0) {
            return E_FAIL;
        }
        // The library is loaded, so the handle stays valid after the extra
        // reference taken here is dropped.
        *handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (*handle == nullptr) {
            return E_FAIL;
        }
        dlclose(*handle);
        return S_OK;
    });
}

HResult TMorlixModule::GetModuleName(WideString* name) {
    return GuardCall([&] {
        RequirePointer(name);
        *name = WideString(kMorlixModuleName);
    });
}

HResult TMorlixModule::GetProcessControl(IProcessControl** control) {
    return GuardCall([&] {
        ClearOut(control);
        *control = ComPtr<IProcessControl>(processCounter_.Get()).Detach();
    });
}

HResult TMorlixModule::GetHostItemCount(int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = static_cast<int32_t>(hostItems_.size());
    });
}

HResult TMorlixModule::GetHostItem(int32_t index, IUnknown** item) {
    return GuardCall([&] {
        ClearOut(item);
        if (index < 0 || static_cast<size_t>(index) >= hostItems_.size()) {
            return E_INVALIDARG;
        }
        *item = ComPtr<IUnknown>(hostItems_[static_cast<size_t>(index)]).Detach();
        return S_OK;
    });
}

HResult TMorlixModule::GetOptionsView(const WideString&, IServerView** view) {
    return GuardCall([&] { ClearOut(view); });
}

HResult TMorlixModule::GetPanelFactory(IUnknown** factory) {
    return GuardCall([&] { ClearOut(factory); });
}

HResult TMorlixModule::GetViewFactory(IUnknown** factory) {
    return GuardCall([&] { ClearOut(factory); });
}

HResult TMorlixModule::RemoveHostItem(IUnknown* item) {
    return GuardCall([&] {
        std::erase_if(hostItems_, [&](const ComPtr<IUnknown>& held) { return held.Get() == item; });
    });
}

HResult TMorlixModule::AddHostItem(IUnknown* item) {
    return GuardCall([&] {
        RequirePointer(item);
        hostItems_.push_back(ComPtr<IUnknown>(item));
    });
}

} // namespace ostrel::bench
