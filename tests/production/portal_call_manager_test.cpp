// The portal call manager: calls told apart by key without regard to case,
// delivery, and the farewell to every call when the manager goes.
#include "production/portal_call_manager.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// A call that records what the manager does with it.
class TFakeCall final : public IPortalCall {
public:
    explicit TFakeCall(std::string key, std::vector<std::string>& journal)
        : key_(std::move(key)), journal_(journal) {}

    HResult QueryInterface(const Guid& iid, void** object) override {
        *object = iid == IUnknown::IID || iid == IPortalCall::IID ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override { return --refs_; }

    HResult GetCallKey(WideString* key) override {
        ++KeyRequests;
        *key = WideString::FromUtf8(key_);
        return S_OK;
    }
    HResult GetCallName(WideString*) override { return E_NOTIMPL; }
    HResult Cancel() override { return E_NOTIMPL; }
    HResult AttachManager(IPortalCallManager* manager) override {
        Manager = manager;
        journal_.push_back("attach " + key_);
        return S_OK;
    }
    HResult ManagerClosing() override {
        journal_.push_back("closing " + key_);
        return S_OK;
    }
    HResult Deliver(IUnknown* payload) override {
        Delivered = payload;
        journal_.push_back("deliver " + key_);
        return S_OK;
    }

    int KeyRequests = 0;
    IPortalCallManager* Manager = nullptr;
    IUnknown* Delivered = nullptr;
    uint32_t References() const { return refs_; }

private:
    std::string key_;
    std::vector<std::string>& journal_;
    uint32_t refs_ = 0;
};

TEST(PortalCallManagerTest, RegistersOneCallPerKeyWhateverItsLetterCase) {
    std::vector<std::string> journal;
    TFakeCall first("Board-Details", journal);
    TFakeCall sameKey("BOARD-details", journal);
    TFakeCall other("Classes", journal);
    {
        ComPtr<IPortalCallManager> manager(new TPortalCallManager());
        bool added = false;
        ASSERT_EQ(manager->RegisterCall(&first, &added), S_OK);
        EXPECT_TRUE(added);
        EXPECT_EQ(first.Manager, manager.Get());
        ASSERT_EQ(manager->RegisterCall(&sameKey, &added), S_OK);
        EXPECT_FALSE(added);
        EXPECT_EQ(sameKey.Manager, nullptr);
        ASSERT_EQ(manager->RegisterCall(&other, &added), S_OK);
        EXPECT_TRUE(added);

        bool found = false;
        ASSERT_EQ(manager->UnregisterCall(&sameKey, &found), S_OK);
        EXPECT_TRUE(found);
        ASSERT_EQ(manager->UnregisterCall(&sameKey, &found), S_OK);
        EXPECT_FALSE(found);
        ASSERT_EQ(manager->RegisterCall(&first, &added), S_OK);
        EXPECT_TRUE(added);
        EXPECT_EQ(first.References(), 1u);
    }
    // The manager's end reaches every call still registered, in order, and
    // releases them.
    EXPECT_EQ(journal, (std::vector<std::string>{"attach Board-Details", "attach Classes",
                                                 "attach Board-Details", "closing Classes",
                                                 "closing Board-Details"}));
    EXPECT_EQ(first.References(), 0u);
    EXPECT_EQ(other.References(), 0u);
}

TEST(PortalCallManagerTest, DeliversOnlyToRegisteredCallsAndOnlyWithAPayload) {
    std::vector<std::string> journal;
    TFakeCall registered("Key", journal);
    TFakeCall stranger("Other", journal);
    TFakeCall payload("payload", journal);
    ComPtr<IPortalCallManager> manager(new TPortalCallManager());
    bool flag = false;
    manager->RegisterCall(&registered, &flag);

    struct Case {
        const char* Why;
        TFakeCall* Call;
        IUnknown* Payload;
        bool Found;
        bool KeyAsked;
    };
    const Case kCases[] = {
        {"no payload", &registered, nullptr, false, false},
        {"no call", nullptr, &payload, false, false},
        {"not registered", &stranger, &payload, false, true},
        {"registered", &registered, &payload, true, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Why);
        int asked = c.Call ? c.Call->KeyRequests : 0;
        bool found = !c.Found;
        EXPECT_EQ(manager->DeliverToCall(c.Call, c.Payload, &found), S_OK);
        EXPECT_EQ(found, c.Found);
        if (c.Call) {
            EXPECT_EQ(c.Call->KeyRequests > asked, c.KeyAsked);
            EXPECT_EQ(c.Call->Delivered, c.Found ? c.Payload : nullptr);
        }
    }
    EXPECT_EQ(manager->RegisterCall(nullptr, &flag), E_POINTER);
    EXPECT_FALSE(flag);
}

} // namespace
} // namespace ostrel
