#include "production/portal_call_manager.h"

#include "common/com/guard.h"
#include "common/com/interface_chain.h"

#include <algorithm>
#include <string>

namespace ostrel {

namespace {

std::string FoldedKey(IPortalCall* call) {
    WideString key;
    CheckStatus(call->GetCallKey(&key), "GetCallKey");
    std::string text = key.ToUtf8();
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return text;
}

} // namespace

TPortalCallManager::~TPortalCallManager() {
    for (const auto& call : calls_) {
        call->ManagerClosing();
    }
}

HResult TPortalCallManager::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!FindInterfaceInChain<IPortalCallManager>(this, iid, object)) {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

uint32_t TPortalCallManager::AddRef() {
    return refs_.Increment();
}

uint32_t TPortalCallManager::Release() {
    uint32_t left = refs_.Decrement();
    if (left == 0) {
        delete this;
    }
    return left;
}

std::vector<ComPtr<IPortalCall>>::iterator TPortalCallManager::FindByKey(IPortalCall* call) {
    std::string key = FoldedKey(call);
    return std::find_if(calls_.begin(), calls_.end(), [&](const ComPtr<IPortalCall>& entry) {
        return FoldedKey(entry.Get()) == key;
    });
}

HResult TPortalCallManager::RegisterCall(IPortalCall* call, bool* added) {
    return GuardCall([&] {
        RequirePointer(added);
        *added = false;
        RequirePointer(call);
        if (FindByKey(call) != calls_.end()) {
            return;
        }
        calls_.emplace_back(call);
        CheckStatus(call->AttachManager(this), "AttachManager");
        *added = true;
    });
}

HResult TPortalCallManager::UnregisterCall(IPortalCall* call, bool* found) {
    return GuardCall([&] {
        RequirePointer(found);
        *found = false;
        RequirePointer(call);
        auto entry = FindByKey(call);
        if (entry != calls_.end()) {
            calls_.erase(entry);
            *found = true;
        }
    });
}

HResult TPortalCallManager::DeliverToCall(IPortalCall* call, IUnknown* payload, bool* found) {
    return GuardCall([&] {
        RequirePointer(found);
        *found = false;
        if (call == nullptr || payload == nullptr) {
            return;
        }
        if (FindByKey(call) != calls_.end()) {
            *found = true;
            CheckStatus(call->Deliver(payload), "Deliver");
        }
    });
}

} // namespace ostrel
