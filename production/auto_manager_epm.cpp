#include "production/auto_manager_epm.h"

#include "common/com/guard.h"

namespace ostrel {

namespace {

// Runs one cache operation that hands out a record; none without a cache.
template <class I, class Operation>
ComPtr<I> Ask(const ComPtr<IAutoCache_EPM>& cache, const char* name, Operation&& operation) {
    ComPtr<I> record;
    if (cache) {
        CheckStatus(operation(*cache, record.Out()), name);
    }
    return record;
}

} // namespace

TAutoManager_EPM::TAutoManager_EPM(TPortalCacheLibrary& library) : library_(library) {}

HResult TAutoManager_EPM::QueryInterface(const Guid& iid, void** object) {
    if (object != nullptr && iid == IAutoManager_EPM::IID) {
        *object = static_cast<IAutoManager_EPM*>(this);
        AddRef();
        return S_OK;
    }
    return TPortalCallManager::QueryInterface(iid, object);
}

bool TAutoManager_EPM::IsCacheReady() {
    ComPtr<IAutoCache_EPM> cache = library_.Cache();
    bool ready = false;
    return cache && Succeeded(cache->GetIsReady(&ready)) && ready;
}

void TAutoManager_EPM::RequestClasses(const WideString& classes, int32_t mode) {
    if (ComPtr<IAutoCache_EPM> cache = library_.Cache()) {
        CheckStatus(cache->RequestClasses(classes, mode), "RequestClasses");
    }
}

#define OSTREL_AUTO_MANAGER_NEW(Operation, IRecord)                                                \
    ComPtr<IRecord> TAutoManager_EPM::Operation() {                                                \
        return Ask<IRecord>(                                                                       \
            library_.Cache(), #Operation,                                                          \
            [](IAutoCache_EPM& cache, IRecord** out) { return cache.Operation(out); });            \
    }
OSTREL_AUTO_MANAGER_NEW(GetClassInfo, IEPM_ClassInfo)
OSTREL_AUTO_MANAGER_NEW(NewBoard, IEPM_Board)
OSTREL_AUTO_MANAGER_NEW(NewTestStage, IEPM_TestStage)
OSTREL_AUTO_MANAGER_NEW(NewTestElement, IEPM_TestElement)
OSTREL_AUTO_MANAGER_NEW(NewTestResult, IEPM_TestResult)
#undef OSTREL_AUTO_MANAGER_NEW

#define OSTREL_AUTO_MANAGER_FIND(Operation, IRecord)                                               \
    ComPtr<IRecord> TAutoManager_EPM::Operation(const WideString& key) {                           \
        return Ask<IRecord>(                                                                       \
            library_.Cache(), #Operation,                                                          \
            [&](IAutoCache_EPM& cache, IRecord** out) { return cache.Operation(key, out); });      \
    }
OSTREL_AUTO_MANAGER_FIND(FindBoardKindByGUID, IEPM_BoardKind)
OSTREL_AUTO_MANAGER_FIND(FindBoardKindByName, IEPM_BoardKind)
OSTREL_AUTO_MANAGER_FIND(FindEquipmentClassByGUID, IEPM_TestEquipmentClass)
OSTREL_AUTO_MANAGER_FIND(FindAssemblyBatchByGUID, IEPM_AssemblyBatch)
OSTREL_AUTO_MANAGER_FIND(FindAssemblyBatchByName, IEPM_AssemblyBatch)
OSTREL_AUTO_MANAGER_FIND(FindTestStageByGUID, IEPM_TestStage)
OSTREL_AUTO_MANAGER_FIND(FindTestElementByGUID, IEPM_TestElement)
OSTREL_AUTO_MANAGER_FIND(FindTestByGUID, IEPM_Test)
#undef OSTREL_AUTO_MANAGER_FIND

#define OSTREL_AUTO_MANAGER_LIST_DEFINITIONS(List, IEntry)                                         \
    int32_t TAutoManager_EPM::List##Count() {                                                      \
        int32_t count = 0;                                                                         \
        if (ComPtr<IEPM_ClassInfo> info = GetClassInfo()) {                                        \
            CheckStatus(info->List##Count(&count), #List "Count");                                 \
        }                                                                                          \
        return count;                                                                              \
    }                                                                                              \
    ComPtr<IEntry> TAutoManager_EPM::Get##List##Item(int32_t index) {                              \
        ComPtr<IEntry> item;                                                                       \
        if (ComPtr<IEPM_ClassInfo> info = GetClassInfo()) {                                        \
            CheckStatus(info->Get##List##Item(index, item.Out()), "Get" #List "Item");             \
        }                                                                                          \
        return item;                                                                               \
    }
OSTREL_AUTO_MANAGER_LISTS(OSTREL_AUTO_MANAGER_LIST_DEFINITIONS)
#undef OSTREL_AUTO_MANAGER_LIST_DEFINITIONS

ComPtr<IManualCache_EPM> TAutoManager_EPM::ManualCache() {
    return library_.Cache().As<IManualCache_EPM>();
}

ComPtr<IPortalAccess> TAutoManager_EPM::Portal() {
    return library_.Portal();
}

} // namespace ostrel
