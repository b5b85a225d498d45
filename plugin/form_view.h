// TFormView: the IServerView of a plug-in form, for the document's views and
// the preferences pages; further interfaces the object answers follow in
// Extra.
#pragma once

#include "api/host/server_view.h"
#include "common/com/com_object.h"
#include "common/com/guard.h"
#include "plugin/form_embedding.h"

#include <QWidget>

namespace ostrel {

// Each host call wraps its work in GuardCall and returns the HResult that GuardCall gives back;
// the widget itself comes from the subclass through Form(), so this class keeps only the view's
// name.
template <class... Extra> class TFormView : public TComObject<IServerView, Extra...> {
public:
    explicit TFormView(WideString name) : name_(std::move(name)) {}

    HResult GetViewName(WideString* name) override {
        return GuardCall([&] {
            RequirePointer(name);
            *name = name_;
        });
    }
    // The caption is read from the form's window title on every call, so retitling the form
    // changes what the host sees.
    HResult GetCaption(WideString* caption) override {
        return GuardCall([&] {
            RequirePointer(caption);
            *caption = WideString(Form()->windowTitle().toStdU16String());
        });
    }
    // The handle handed out is the form's QWidget pointer itself, the same kind of value EmbedForm
    // casts back from a parent handle.
    HResult GetWindowHandle(TWindowHandle* handle) override {
        return GuardCall([&] {
            RequirePointer(handle);
            *handle = Form();
        });
    }
    HResult GetBounds(int32_t* left, int32_t* top, int32_t* width, int32_t* height) override {
        return GuardCall([&] { FormBounds(Form(), left, top, width, height); });
    }
    HResult SetParentWindow(TWindowHandle parent) override {
        return GuardCall([&] { EmbedForm(Form(), parent); });
    }
    HResult Show() override {
        return GuardCall([&] { Form()->show(); });
    }
    HResult Hide() override {
        return GuardCall([&] { Form()->hide(); });
    }
    HResult SetFocus() override {
        return GuardCall([&] { Form()->setFocus(); });
    }

protected:
    // Must give the same live widget for the object's lifetime, since every method above
    // dereferences it without a null check.
    virtual QWidget* Form() const = 0;

private:
    // Fixed at construction and returned unchanged by GetViewName.
    WideString name_;
};

} // namespace ostrel
