/*
 * Base of the plug-in's documents. It holds the file name, kind, modified flag, views and owning
 * module, and answers the host's document queries. At construction it asks the host for a periodic
 * call; each call checks whether the file carries a conflicting lock and, when that changes,
 * broadcasts a lock-changed notification. Loading and saving report not implemented here, and
 * notifications go to the OnNotification hook that a subclass provides.
 */
#include "plugin/server_document.h"

#include "api/host/notification_objects.h"
#include "common/ascii_text.h"
#include "common/com/guard.h"
#include "plugin/host_references.h"

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

namespace {
// Both values are passed unchanged to RegisterPeriodicCall, and their meaning is the host's.
constexpr int32_t kLockWatchInterval = 10000;
constexpr int32_t kLockWatchFlags = 1;
} // namespace

TServerDocument::TServerDocument(ComPtr<IServerModule> module, WideString fileName, WideString kind)
    : fileName_(std::move(fileName)), kind_(std::move(kind)), module_(std::move(module)) {
    // Taken before the first periodic call, so only later changes from this state are broadcast.
    locked_ = FileLocked();
    if (IClient* client = HostClient()) {
        CheckStatus(client->RegisterPeriodicCall(this, kLockWatchInterval, kLockWatchFlags,
                                                 &periodicCallId_),
                    "register periodic call");
        // Recorded so that the destructor unregisters only a call that was actually registered;
        // with no host client none is.
        periodicCallRegistered_ = true;
    }
}

TServerDocument::~TServerDocument() {
    // HostClient() is asked again here; if no client exists by now, the call is not unregistered.
    if (IClient* client = HostClient(); client != nullptr && periodicCallRegistered_) {
        client->UnregisterPeriodicCall(periodicCallId_);
    }
}

void TServerDocument::AddView(ComPtr<IServerView> view) {
    views_.push_back(std::move(view));
}

HResult TServerDocument::GetFileName(WideString* fileName) {
    return GuardCall([&] {
        RequirePointer(fileName);
        *fileName = fileName_;
    });
}

HResult TServerDocument::GetKind(WideString* kind) {
    return GuardCall([&] {
        RequirePointer(kind);
        *kind = kind_;
    });
}

HResult TServerDocument::GetModified(bool* modified) {
    return GuardCall([&] {
        RequirePointer(modified);
        *modified = modified_;
    });
}

HResult TServerDocument::SetModified(bool modified) {
    modified_ = modified;
    return S_OK;
}

HResult TServerDocument::GetViewCount(int32_t* count) {
    return GuardCall([&] {
        RequirePointer(count);
        *count = static_cast<int32_t>(views_.size());
    });
}

HResult TServerDocument::GetView(int32_t index, IServerView** view) {
    return GuardCall([&] {
        ClearOut(view);
        // An out-of-range index leaves the output null and returns E_INVALIDARG through GuardCall.
        if (index < 0 || index >= static_cast<int32_t>(views_.size())) {
            return E_INVALIDARG;
        }
        *view = ComPtr<IServerView>(views_[index]).Detach();
        return S_OK;
    });
}

HResult TServerDocument::GetViewByName(const WideString& name, IServerView** view) {
    return GuardCall([&] {
        ClearOut(view);
        // Views are searched in the order they were added, and the first name that matches without
        // regard to ASCII case wins; with no match the output stays null.
        for (const ComPtr<IServerView>& candidate : views_) {
            WideString candidateName;
            CheckStatus(candidate->GetViewName(&candidateName));
            if (SameAsciiText(candidateName.View(), name.View())) {
                *view = ComPtr<IServerView>(candidate).Detach();
                return;
            }
        }
    });
}

HResult TServerDocument::Load() {
    return E_NOTIMPL;
}

HResult TServerDocument::Save() {
    return E_NOTIMPL;
}

HResult TServerDocument::ReleaseFileLock() {
    return S_OK;
}

HResult TServerDocument::GetServerModule(IServerModule** module) {
    return GuardCall([&] {
        ClearOut(module);
        *module = ComPtr<IServerModule>(module_).Detach();
    });
}

HResult TServerDocument::ReceiveNotification(INotification* notification) {
    return GuardCall([&] { OnNotification(notification); });
}

HResult TServerDocument::PeriodicCall(int32_t) {
    return GuardCall([&] {
        bool locked = FileLocked();
        // An unchanged state sends nothing, so the host hears only of transitions: one
        // notification when the file goes from unlocked to locked, not one per call.
        if (locked == locked_) {
            return;
        }
        locked_ = locked;
        if (IClient* client = HostClient()) {
            auto notification = MakeNotification<TDocumentNotification>(
                kDocumentLockChanged, ComPtr<IServerDocument>(this), fileName_, WideString());
            CheckStatus(client->BroadcastNotification(notification.Get()), "broadcast");
        }
    });
}

bool TServerDocument::FileLocked() const {
    // A document without a file name never counts as locked and opens nothing.
    if (fileName_.Empty()) {
        return false;
    }
    int fd = ::open(fileName_.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file that cannot be opened, such as one that does not exist yet, counts as unlocked.
        return false;
    }
    // An open-file-description lock query sees write locks that anyone else
    // holds on the file, this process's other descriptions included.
    struct flock query {};
    // Asking about a write lock over the whole file (zero start and length) finds any read or
    // write lock that would conflict, held through another open file description.
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    // When no lock conflicts, the kernel sets l_type to F_UNLCK; a failed fcntl also counts as
    // unlocked.
    bool locked = ::fcntl(fd, F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

} // namespace ostrel
