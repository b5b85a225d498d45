// TServerDocumentEditorView: a document's view over a plug-in form, which it
// owns. When the view goes, the form is freed at once if the host asks for
// immediate release, otherwise when the event loop next runs.
#pragma once

#include "plugin/form_view.h"

#include <QPointer>
#include <QWidget>

namespace ostrel {

class TServerDocumentEditorView : public TFormView<> {
public:
    TServerDocumentEditorView(WideString name, QWidget* form);

protected:
    ~TServerDocumentEditorView() override;
    QWidget* Form() const override;

private:
    QPointer<QWidget> form_;
};

} // namespace ostrel
