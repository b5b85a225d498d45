// Ready-made notifications: one that carries a code on a code interface, and
// the document notification.
#pragma once

#include "api/host/notification.h"
#include "api/host/server_document.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"

#include <utility>

namespace ostrel {

// A notification carrying code on the code interface ICode (an interface
// whose one operation is GetCode). Create with new; the first reference
// taken owns it.
template <class ICode> class TNotificationWithCode : public TComObject<INotification, ICode> {
public:
    explicit TNotificationWithCode(int32_t code) : code_(code) {}
    HResult GetCode(int32_t* code) override {
        return GuardCall([&] {
            RequirePointer(code);
            *code = code_;
        });
    }

private:
    int32_t code_;
};

class TDocumentNotification : public TComObject<INotification, IDocumentNotification> {
public:
    TDocumentNotification(int32_t code, ComPtr<IServerDocument> document, WideString firstText,
                          WideString secondText)
        : code_(code), document_(std::move(document)), firstText_(std::move(firstText)),
          secondText_(std::move(secondText)) {}

    HResult GetCode(int32_t* code) override {
        return GuardCall([&] {
            RequirePointer(code);
            *code = code_;
        });
    }
    HResult GetDocument(IServerDocument** document) override {
        return GuardCall([&] {
            ClearOut(document);
            *document = ComPtr<IServerDocument>(document_).Detach();
        });
    }
    HResult GetFirstText(WideString* text) override {
        return GuardCall([&] {
            RequirePointer(text);
            *text = firstText_;
        });
    }
    HResult GetSecondText(WideString* text) override {
        return GuardCall([&] {
            RequirePointer(text);
            *text = secondText_;
        });
    }

private:
    int32_t code_;
    ComPtr<IServerDocument> document_;
    WideString firstText_;
    WideString secondText_;
};

// Wraps a freshly created notification so that its first reference is owned.
template <class T, class... Args> ComPtr<INotification> MakeNotification(Args&&... args) {
    return ComPtr<INotification>(new T(std::forward<Args>(args)...));
}

} // namespace ostrel
