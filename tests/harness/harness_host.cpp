#include "tests/harness/harness_host.h"

#include "api/host/notification_objects.h"
#include "common/com/guard.h"
#include "platform/hostapp/server_library.h"

namespace {
std::vector<std::u16string>& StartupMessageLog() {
    static std::vector<std::u16string> messages;
    return messages;
}
} // namespace

// The test program, like ostrel-host, exports the start-up message entry.
extern "C" __attribute__((visibility("default"))) void
ClientAPI_AddStartupMessage(const char16_t* text) {
    StartupMessageLog().push_back(text ? text : u"");
}

namespace ostrel::testing {

THarnessHost::THarnessHost(const std::string& serverName) : client_(new THarnessClient) {
    auto library = TServerLibrary::Load(OSTREL_BINARY_DIR "/lib", serverName);
    module_ = library->CreateModule(client_.Get());
    client_->Modules.push_back(module_);
    SetWorkspaceListener(this);
}

THarnessHost::~THarnessHost() {
    SetWorkspaceListener(nullptr);
    int32_t count = 0;
    if (Succeeded(module_->GetDocumentCount(&count))) {
        std::vector<ComPtr<IServerDocument>> documents;
        for (int32_t index = 0; index < count; ++index) {
            ComPtr<IServerDocument> document;
            module_->GetDocument(index, document.Out());
            documents.push_back(document);
        }
        for (const ComPtr<IServerDocument>& document : documents) {
            DestroyDocument(document.Get());
        }
    }
    // The notifications the client recorded hold documents, which hold the
    // module: dropped, so that the module goes with the host.
    client_->Notifications.clear();
    client_->Modules.clear();
    module_ = nullptr;
}

ComPtr<IServerDocument> THarnessHost::CreateDocument(const std::u16string& fileName) {
    ComPtr<IServerDocument> document;
    CheckStatus(module_->CreateDocument(u"ProductionTest", WideString(fileName), document.Out()),
                "create document");
    return document;
}

void THarnessHost::DestroyDocument(IServerDocument* document) {
    ComPtr<IServerDocument> held(document);
    CheckStatus(module_->DestroyDocument(document), "destroy document");
    WideString fileName;
    CheckStatus(document->GetFileName(&fileName), "file name");
    CheckStatus(Notify(MakeNotification<TDocumentNotification>(kDocumentDestroyed, held, fileName,
                                                               WideString())
                           .Get()),
                "document notification");
}

HResult THarnessHost::Notify(INotification* notification) {
    return client_->BroadcastNotification(notification);
}

const std::vector<std::u16string>& THarnessHost::StartupMessages() {
    return StartupMessageLog();
}

} // namespace ostrel::testing
