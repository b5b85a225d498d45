// Counting fakes for the host tests: a notification that records which
// interfaces it was asked for, a command context, and an IOstrelCommands
// that records its calls.
#pragma once

#include "api/host/notification.h"
#include "api/host/server_document.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "plugin/ostrel_commands.h"

#include <string>
#include <vector>

namespace ostrel::testing {

// A document notification (code, document) that records every interface
// it is asked for.
class TRecordingNotification : public TComObject<INotification, IDocumentNotification> {
public:
    // Keeps the code and document handed back later by GetCode and GetDocument.
    TRecordingNotification(int32_t code, ComPtr<IServerDocument> document)
        : code_(code), document_(std::move(document)) {}

    // Logs the IID before delegating, so failed and repeated requests are recorded as well.
    HResult QueryInterface(const Guid& iid, void** object) override {
        Queried.push_back(iid);
        return TComObject::QueryInterface(iid, object);
    }
    HResult GetCode(int32_t* code) override {
        *code = code_;
        return S_OK;
    }
    // Hands out a reference taken from a copy of document_, leaving the stored one in place; a
    // null document yields null.
    HResult GetDocument(IServerDocument** document) override {
        *document = ComPtr<IServerDocument>(document_).Detach();
        return S_OK;
    }
    // Both texts are always empty.
    HResult GetFirstText(WideString* text) override {
        *text = WideString();
        return S_OK;
    }
    HResult GetSecondText(WideString* text) override {
        *text = WideString();
        return S_OK;
    }

    // True if iid was ever requested, whether or not the request succeeded.
    bool WasAskedFor(const Guid& iid) const {
        return std::find(Queried.begin(), Queried.end(), iid) != Queried.end();
    }
    // Every IID asked for, in order, with repeats.
    std::vector<Guid> Queried;

private:
    int32_t code_;
    ComPtr<IServerDocument> document_;
};

// A document of somebody else's that only knows its file name.
class TNamedDocument : public TComObject<IServerDocument> {
public:
    // The constructor is private, so instances come only from here, already held by a ComPtr.
    static ComPtr<IServerDocument> Make(std::u16string fileName) {
        return ComPtr<IServerDocument>(new TNamedDocument(std::move(fileName)));
    }
    HResult GetFileName(WideString* name) override {
        *name = WideString(fileName_);
        return S_OK;
    }
    // Everything but the file name answers E_NOTIMPL, so code under test that needs more than the
    // name gets a failing status.
    HResult GetKind(WideString*) override { return E_NOTIMPL; }
    HResult GetModified(bool*) override { return E_NOTIMPL; }
    HResult SetModified(bool) override { return E_NOTIMPL; }
    HResult GetViewCount(int32_t*) override { return E_NOTIMPL; }
    HResult GetView(int32_t, IServerView**) override { return E_NOTIMPL; }
    HResult GetViewByName(const WideString&, IServerView**) override { return E_NOTIMPL; }
    HResult Load() override { return E_NOTIMPL; }
    HResult Save() override { return E_NOTIMPL; }
    HResult ReleaseFileLock() override { return E_NOTIMPL; }
    HResult GetServerModule(IServerModule**) override { return E_NOTIMPL; }

private:
    explicit TNamedDocument(std::u16string fileName) : fileName_(std::move(fileName)) {}
    std::u16string fileName_;
};

// A context standing for object (none when null).
class TFakeContext : public TComObject<ICommandContext> {
public:
    explicit TFakeContext(ComPtr<IUnknown> object) : object_(std::move(object)) {}
    // Gives out the stored object, or null when there is none; the context keeps its own
    // reference.
    HResult GetContextObject(IUnknown** object) override {
        *object = ComPtr<IUnknown>(object_).Detach();
        return S_OK;
    }

private:
    ComPtr<IUnknown> object_;
};

// Records "Operation(parameters)" for every call and answers state queries
// with 1, 2, 3, true, true.
class TRecordingCommands : public TComObject<IOstrelCommands> {
public:
    // Initialize has no context, so it adds to Calls but not to Contexts.
    HResult Initialize() override { return Record("Initialize", WideString()); }
    // Each action logs its context first, then records "Name(parameters)".
    HResult BoardAction(ICommandContext* context, const WideString& parameters) override {
        Contexts.push_back(context);
        return Record("BoardAction", parameters);
    }
    HResult TestAction(ICommandContext* context, const WideString& parameters) override {
        Contexts.push_back(context);
        return Record("TestAction", parameters);
    }
    HResult UserAction(ICommandContext* context, const WideString& parameters) override {
        Contexts.push_back(context);
        return Record("UserAction", parameters);
    }
    HResult ConfigureState(ICommandContext* context, const WideString& parameters, int32_t* a,
                           int32_t* b, int32_t* c, bool* d, bool* e) override {
        return State("ConfigureState", context, parameters, a, b, c, d, e);
    }
    HResult BoardActionState(ICommandContext* context, const WideString& parameters, int32_t* a,
                             int32_t* b, int32_t* c, bool* d, bool* e) override {
        return State("BoardActionState", context, parameters, a, b, c, d, e);
    }
    HResult TestActionState(ICommandContext* context, const WideString& parameters, int32_t* a,
                            int32_t* b, int32_t* c, bool* d, bool* e) override {
        return State("TestActionState", context, parameters, a, b, c, d, e);
    }
    HResult UserActionState(ICommandContext* context, const WideString& parameters, int32_t* a,
                            int32_t* b, int32_t* c, bool* d, bool* e) override {
        return State("UserActionState", context, parameters, a, b, c, d, e);
    }

    // One entry per call, in order, for example "BoardAction(Board=1|Mode= )".
    std::vector<std::string> Calls;
    // One entry per action or state call; Initialize adds none, so its length can differ from
    // Calls.
    std::vector<ICommandContext*> Contexts;

private:
    // Parameters are written as UTF-8 between parentheses; empty ones give "Initialize()".
    HResult Record(const std::string& operation, const WideString& parameters) {
        Calls.push_back(operation + "(" + parameters.ToUtf8() + ")");
        return S_OK;
    }
    // All five outputs must be non-null, since each is written; the context is logged before the
    // call is recorded.
    HResult State(const std::string& operation, ICommandContext* context,
                  const WideString& parameters, int32_t* a, int32_t* b, int32_t* c, bool* d,
                  bool* e) {
        Contexts.push_back(context);
        *a = 1;
        *b = 2;
        *c = 3;
        *d = true;
        *e = true;
        return Record(operation, parameters);
    }
};

} // namespace ostrel::testing
