// TServerDocument: the framework's document: file name, kind, the module,
// the views, and a periodic call that watches the lock state of the
// document's file. Create documents with TServerDocument::Make, which builds
// the views once the object is complete.
#pragma once

#include "api/host/periodic_call.h"
#include "api/host/server_document.h"
#include "api/host/server_module.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"

#include <vector>

namespace ostrel {

class TServerDocument
    : public TComObject<IServerDocument, INotificationReceiver, IPeriodicCallback> {
public:
    template <class TDocument, class... Args> static ComPtr<TDocument> Make(Args&&... args) {
        ComPtr<TDocument> document(new TDocument(std::forward<Args>(args)...));
        document->CreateViews();
        return document;
    }

    const WideString& FileName() const { return fileName_; }

    HResult GetFileName(WideString* fileName) override;
    HResult GetKind(WideString* kind) override;
    HResult GetModified(bool* modified) override;
    HResult SetModified(bool modified) override;
    HResult GetViewCount(int32_t* count) override;
    HResult GetView(int32_t index, IServerView** view) override;
    HResult GetViewByName(const WideString& name, IServerView** view) override;
    // The framework cannot load or save a document: E_NOTIMPL.
    HResult Load() override;
    HResult Save() override;
    HResult ReleaseFileLock() override;
    HResult GetServerModule(IServerModule** module) override;
    HResult ReceiveNotification(INotification* notification) override;
    // Broadcasts a document notification with code 300 when the lock state
    // of the document's file has changed since the last call.
    HResult PeriodicCall(int32_t id) override;

protected:
    // Registers the periodic call with the host (10000 ms, flags 1).
    TServerDocument(ComPtr<IServerModule> module, WideString fileName, WideString kind);
    // Unregisters the periodic call, then releases the views.
    ~TServerDocument() override;

    virtual void CreateViews() = 0;
    virtual void OnNotification(INotification* notification) = 0;
    void AddView(ComPtr<IServerView> view);

private:
    // Locked: the file exists and this process may not write it.
    bool FileLocked() const;

    WideString fileName_;
    WideString kind_;
    ComPtr<IServerModule> module_;
    std::vector<ComPtr<IServerView>> views_;
    bool modified_ = false;
    bool locked_ = false;
    int32_t periodicCallId_ = 0;
    bool periodicCallRegistered_ = false;
};

} // namespace ostrel
