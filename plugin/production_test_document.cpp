/*
 * Gives the production-test document its single view. CreateViews makes the test-station form and
 * wraps it as the Ostrel editor view, and notifications reach that form only while it still
 * exists.
 */
#include "plugin/production_test_document.h"

#include "plugin/host_references.h"
#include "plugin/server_document_view.h"
#include "production/ostrel.h"
#include "station/production_test_form.h"

namespace ostrel {

TProductionTestDocument::TProductionTestDocument(ComPtr<IServerModule> module, WideString fileName,
                                                 WideString kind)
    : TServerDocument(std::move(module), std::move(fileName), std::move(kind)) {}

TProductionTestDocument::~TProductionTestDocument() {
    if (onDestroyed_) {
        // Runs the module's callback so that its uncounted pointer to this document is cleared
        // before the object is gone.
        onDestroyed_();
    }
}

void TProductionTestDocument::CreateViews() {
    form_ = new TProductionTestForm(HostClient(), OstrelInstance(), this, /*owner=*/nullptr);
    AddView(ComPtr<IServerView>(new TServerDocumentEditorView(u"Ostrel", form_.data())));
}

void TProductionTestDocument::OnNotification(INotification* notification) {
    // form_ is a QPointer, which turns null when the form is deleted elsewhere, so a notification
    // that arrives after that is dropped.
    if (!form_.isNull()) {
        form_->ReceiveNotification(notification);
    }
}

} // namespace ostrel
