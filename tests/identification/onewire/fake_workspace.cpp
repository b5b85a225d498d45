// The libtressik.so stand-in: GetWorkspace hands out one workspace whose
// output line and message panel record their arguments.
#include "tests/identification/onewire/fake_workspace.h"

#include "api/host/workspace.h"

namespace ostrel::testing {
namespace {

TWorkspaceRecord& Record() {
    static TWorkspaceRecord record;
    return record;
}

template <class Interface> class TCounted : public Interface {
public:
    HResult QueryInterface(const Guid& iid, void** object) override {
        *object = nullptr;
        if (iid != Interface::IID && iid != IUnknown::IID) {
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return static_cast<uint32_t>(++Record().References); }
    uint32_t Release() override { return static_cast<uint32_t>(--Record().References); }
};

class TPanel : public TCounted<IMessagePanel> {
public:
    HResult AddMessage(const WideString& messageClass, const WideString& text,
                       const WideString& source, const WideString& document,
                       const WideString& callbackProcess, const WideString& callbackParameters,
                       int32_t imageIndex, int32_t lineNumber, int32_t columnNumber,
                       int32_t flags) override {
        Record().Messages.push_back({messageClass.ToUtf8(), text.ToUtf8(), source.ToUtf8(),
                                     document.ToUtf8(), callbackProcess.ToUtf8(),
                                     callbackParameters.ToUtf8(), imageIndex, lineNumber,
                                     columnNumber, flags});
        return S_OK;
    }
};

class TWorkspace : public TCounted<IWorkspace> {
public:
    HResult OutputLine(const WideString& text, int32_t flags) override {
        Record().OutputLines.emplace_back(text.ToUtf8(), flags);
        return S_OK;
    }
    HResult GetMessagePanel(IMessagePanel** panel) override {
        panel_.AddRef();
        *panel = &panel_;
        return S_OK;
    }

private:
    TPanel panel_;
};

} // namespace
} // namespace ostrel::testing

extern "C" __attribute__((visibility("default"))) ostrel::HResult
GetWorkspace(ostrel::IWorkspace** workspace) {
    static ostrel::testing::TWorkspace instance;
    instance.AddRef();
    *workspace = &instance;
    return ostrel::S_OK;
}

extern "C" __attribute__((visibility("default"))) ostrel::testing::TWorkspaceRecord*
FakeWorkspaceRecord() {
    return &ostrel::testing::Record();
}
