// TProductionTestDocument: the single document of the plug-in. Its one view,
// "Ostrel", is the test-station form; it keeps no file and no content, so
// loading and saving succeed without doing anything.
#pragma once

#include "plugin/server_document.h"

#include <QPointer>
#include <functional>

namespace ostrel {

class TProductionTestForm;

class TProductionTestDocument : public TServerDocument {
public:
    // Called when the document goes, so that nobody keeps a dangling
    // pointer to it.
    void SetOnDestroyed(std::function<void()> onDestroyed) {
        onDestroyed_ = std::move(onDestroyed);
    }

    HResult Load() override { return S_OK; }
    HResult Save() override { return S_OK; }

protected:
    TProductionTestDocument(ComPtr<IServerModule> module, WideString fileName, WideString kind);
    ~TProductionTestDocument() override;
    void CreateViews() override;
    // Hands the notification to the test-station form.
    void OnNotification(INotification* notification) override;

private:
    friend class TServerDocument;
    QPointer<TProductionTestForm> form_;
    std::function<void()> onDestroyed_;
};

} // namespace ostrel
