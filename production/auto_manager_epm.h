// TAutoManager_EPM: typed, null-safe access to the EPM cache of the portal
// cache library. Every operation fetches the cache interface anew; without
// one the result is none, a count is 0 and nothing else happens. A failing
// status from the cache is raised as EStatusError. The production controller
// derives from it.
#pragma once

#include "api/portal/portal_cache_library.h"
#include "production/portal_call_manager.h"

namespace ostrel {

// Marks the EPM automatic manager; no operations of its own.
class IAutoManager_EPM : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{857F9B9F-F172-4F67-BC4B-E1D8B0F24D42}"_guid;
};

// The nine class info lists read through the manager: count and item methods
// named after the class info's (AssemblyBatchesCount, GetAssemblyBatchesItem).
#define OSTREL_AUTO_MANAGER_LISTS(X)                                                               \
    X(AssemblyBatches, IEPM_AssemblyBatch)                                                         \
    X(BoardKinds, IEPM_BoardKind)                                                                  \
    X(TestEquipmentClasses, IEPM_TestEquipmentClass)                                               \
    X(TestEquipmentUsages, IEPM_TestEquipmentUsage)                                                \
    X(StationConfigurations, IEPM_StationConfiguration)                                            \
    X(TestStages, IEPM_TestStage)                                                                  \
    X(TestElements, IEPM_TestElement)                                                              \
    X(TestInstructions, IEPM_TestInstruction)                                                      \
    X(Attachments, IPRT_Attachment)

class TAutoManager_EPM : public TPortalCallManager, public IAutoManager_EPM {
public:
    explicit TAutoManager_EPM(TPortalCacheLibrary& library = TPortalCacheLibrary::Default());

    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return TPortalCallManager::AddRef(); }
    uint32_t Release() override { return TPortalCallManager::Release(); }

    // True when a cache exists and reports a loaded class info.
    virtual bool IsCacheReady();

    void RequestClasses(const WideString& classes, int32_t mode);
    ComPtr<IEPM_ClassInfo> GetClassInfo();
    ComPtr<IEPM_Board> NewBoard();
    ComPtr<IEPM_TestStage> NewTestStage();
    ComPtr<IEPM_TestElement> NewTestElement();
    ComPtr<IEPM_TestResult> NewTestResult();
    ComPtr<IEPM_BoardKind> FindBoardKindByGUID(const WideString& guid);
    ComPtr<IEPM_BoardKind> FindBoardKindByName(const WideString& name);
    ComPtr<IEPM_TestEquipmentClass> FindEquipmentClassByGUID(const WideString& guid);
    ComPtr<IEPM_AssemblyBatch> FindAssemblyBatchByGUID(const WideString& guid);
    ComPtr<IEPM_AssemblyBatch> FindAssemblyBatchByName(const WideString& name);
    ComPtr<IEPM_TestStage> FindTestStageByGUID(const WideString& guid);
    ComPtr<IEPM_TestElement> FindTestElementByGUID(const WideString& guid);
    ComPtr<IEPM_Test> FindTestByGUID(const WideString& guid);

#define OSTREL_AUTO_MANAGER_LIST_METHODS(List, IEntry)                                             \
    int32_t List##Count();                                                                         \
    ComPtr<IEntry> Get##List##Item(int32_t index);
    OSTREL_AUTO_MANAGER_LISTS(OSTREL_AUTO_MANAGER_LIST_METHODS)
#undef OSTREL_AUTO_MANAGER_LIST_METHODS

    // The cache as handed out now (for its direct server calls), and the
    // portal access; none when the library is absent.
    ComPtr<IManualCache_EPM> ManualCache();
    ComPtr<IPortalAccess> Portal();

private:
    TPortalCacheLibrary& library_;
};

} // namespace ostrel
