/*
 * Implements the plug-in module. The constructor registers the preferences page, records the
 * host's main window and then installs the services with that window. Both create calls hand out
 * one production-test document, tracked through an uncounted pointer that the document clears when
 * it is destroyed. Notifications go to that document. A destroyed-document notification naming its
 * file drops the pointer, so the next create makes a new document.
 */
#include "plugin/ostrel_module.h"

#include "common/ascii_text.h"
#include "common/com/guard.h"
#include "plugin/host_references.h"
#include "plugin/ostrel_preferences_form.h"
#include "plugin/ostrel_processes.h"
#include "plugin/production_test_document.h"
#include "plugin/services/plugin_services.h"
#include "plugin/startup_message.h"

namespace ostrel {

TOstrelModule::TOstrelModule(IClient* client) : TServerModule(client, u"Ostrel") {
    Pages().Register(u"General", [] { return std::make_unique<TOstrel_PreferencesForm>(); });
    TWindowHandle owner = nullptr;
    // Without a client the owner stays null, so the services get no parent widget and the
    // Configure dialog gets no transient parent.
    if (client != nullptr) {
        CheckStatus(client->GetMainWindowHandle(&owner), "main window handle");
    }
    SetOwnerWindow(owner);
    services_ = std::make_unique<TPluginServices>(client, static_cast<QWidget*>(owner));
    RegisterOstrelProcesses(Launcher());
}

TOstrelModule::~TOstrelModule() = default;

ComPtr<IServerDocument> TOstrelModule::NewDocument(const WideString& kind,
                                                   const WideString& fileName) {
    ComPtr<TProductionTestDocument> document =
        TServerDocument::Make<TProductionTestDocument>(ComPtr<IServerModule>(this), fileName, kind);
    document_ = document.Get();
    // The comparison keeps an earlier document, destroyed after it was replaced, from clearing the
    // pointer to its successor.
    document->SetOnDestroyed([this, created = document.Get()] {
        if (document_ == created) {
            document_ = nullptr;
        }
    });
    return ComPtr<IServerDocument>(document.Get());
}

HResult TOstrelModule::CreateDocument(const WideString& kind, const WideString& fileName,
                                      IServerDocument** document) {
    return GuardCall([&] {
        ClearOut(document);
        // Once the list holds an entry, a request returns the held document with a new reference
        // instead of creating another.
        if (!Documents().empty()) {
            *document = ComPtr<IServerDocument>(document_).Detach();
            return;
        }
        AddStartupMessage(u"Creating Production-Test View");
        ComPtr<IServerDocument> created = NewDocument(kind, fileName);
        Documents().push_back(created);
        *document = created.Detach();
    });
}

HResult TOstrelModule::CreateDocumentWithFlag(const WideString& kind, const WideString& fileName,
                                              int32_t, IServerDocument** document) {
    return GuardCall([&] {
        ClearOut(document);
        // Unlike CreateDocument, every call appends to Documents(), so the list gains one entry
        // per request even when the entries share a document; the flag is ignored.
        ComPtr<IServerDocument> result =
            Documents().empty() ? NewDocument(kind, fileName) : ComPtr<IServerDocument>(document_);
        Documents().push_back(result);
        *document = result.Detach();
    });
}

HResult TOstrelModule::ReceiveNotification(INotification* notification) {
    return GuardCall([&] {
        // With no document held there is nothing to forward to, and null notifications are
        // accepted without effect.
        if (document_ == nullptr || notification == nullptr) {
            return;
        }
        // Keep the document alive while its form handles the notification,
        // even when it is dropped below.
        ComPtr<TProductionTestDocument> held(document_);
        if (DestroysHeldDocument(notification)) {
            document_ = nullptr;
        }
        CheckStatus(held->ReceiveNotification(notification), "document notification");
    });
}

bool TOstrelModule::DestroysHeldDocument(INotification* notification) const {
    ComPtr<IDocumentNotification> documentNotification;
    // A failed query leaves documentNotification empty, which the next test treats as not being a
    // document notification.
    notification->QueryInterface(IDocumentNotification::IID, documentNotification.OutVoid());
    int32_t code = 0;
    if (!documentNotification || Failed(documentNotification->GetCode(&code)) ||
        code != kDocumentDestroyed) {
        return false;
    }
    ComPtr<IServerDocument> destroyed;
    WideString fileName;
    if (Failed(documentNotification->GetDocument(destroyed.Out())) || !destroyed ||
        Failed(destroyed->GetFileName(&fileName))) {
        return false;
    }
    // Files are matched by name without regard to ASCII case, so a destroyed notification for the
    // same path in another case also drops the held document.
    return SameAsciiText(fileName.View(), document_->FileName().View());
}

} // namespace ostrel
