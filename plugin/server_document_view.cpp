#include "plugin/server_document_view.h"

#include "plugin/host_references.h"

#include <stdexcept>

namespace ostrel {

namespace {
bool ImmediateRelease() {
    IClient* client = HostClient();
    bool immediate = false;
    return client != nullptr && Succeeded(client->GetImmediateRelease(&immediate)) && immediate;
}
} // namespace

TServerDocumentEditorView::TServerDocumentEditorView(WideString name, QWidget* form)
    : TFormView(std::move(name)), form_(form) {}

TServerDocumentEditorView::~TServerDocumentEditorView() {
    if (form_.isNull()) {
        return;
    }
    if (ImmediateRelease()) {
        delete form_.data();
    } else {
        form_->hide();
        form_->deleteLater();
    }
}

QWidget* TServerDocumentEditorView::Form() const {
    if (form_.isNull()) {
        throw std::logic_error("the view's form is gone");
    }
    return form_.data();
}

} // namespace ostrel
