// TOstrelModule: the plug-in's module. It installs the plug-in's own services
// for its lifetime, registers the preferences page "General" and the four
// processes, and holds the single production-test document: the first create
// request makes it, later ones return it, and after the host's code-8
// notification for it the next request makes a new one.
#pragma once

#include "plugin/server_module.h"

#include <memory>

namespace ostrel {

class TPluginServices;
class TProductionTestDocument;

class TOstrelModule : public TServerModule {
public:
    explicit TOstrelModule(IClient* client);
    ~TOstrelModule() override;

    HResult ReceiveNotification(INotification* notification) override;
    HResult CreateDocument(const WideString& kind, const WideString& fileName,
                           IServerDocument** document) override;
    HResult CreateDocumentWithFlag(const WideString& kind, const WideString& fileName, int32_t flag,
                                   IServerDocument** document) override;

private:
    ComPtr<IServerDocument> NewDocument(const WideString& kind, const WideString& fileName);
    // True when notification says that the held document was destroyed.
    bool DestroysHeldDocument(INotification* notification) const;

    std::unique_ptr<TPluginServices> services_;
    // Not counted: the document list and the host keep the document alive;
    // the document clears it when it goes.
    TProductionTestDocument* document_ = nullptr;
};

} // namespace ostrel
