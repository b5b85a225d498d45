#include "platform/portal/cache/epm_cache.h"

#include "common/com/guard.h"
#include "common/com/interface_chain.h"
#include "platform/portal/cache/portal_access.h"
#include "platform/portal/cache/portal_cache_state.h"
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"

namespace ostrel {

namespace {

TPortalCacheState& State() {
    return TPortalCacheState::Instance();
}

template <class TRecord, class I> HResult MakeNew(I** record) {
    return GuardCall([&] {
        ClearOut(record);
        *record = NewRecord<TRecord>().Detach();
    });
}

template <class I> HResult Found(TRecordIndex<I>& index, const WideString& key, I** record) {
    return GuardCall([&] {
        ClearOut(record);
        *record = index.Find(State().ClassInfo(), key.View()).Detach();
    });
}

// Posts a body and hands the answer, read as TAnswer, to the callback.
template <class TAnswer>
HResult PostAndDeliver(const char* path, const std::string& body, const char* contentType,
                       const TPortalCallback& callback) {
    ComPtr<IPRT_Result> result;
    HResult status = State().Call<TAnswer>(
        [&] { return State().Connection().Post(path, body, contentType); }, result);
    TPortalCacheState::Deliver(callback, result.Get());
    return status;
}

} // namespace

HResult TEpmCache::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (!FindInterfaceInChain<IManualCache_EPM>(this, iid, object)) {
        return E_NOINTERFACE;
    }
    return S_OK;
}

HResult TEpmCache::RequestClasses(const WideString& classes, int32_t) {
    return GuardCall([&] { return State().RequestClasses(classes.ToUtf8()); });
}

HResult TEpmCache::GetClassInfo(IEPM_ClassInfo** info) {
    return GuardCall([&] {
        ClearOut(info);
        *info = ComPtr<IEPM_ClassInfo>(State().ClassInfo()).Detach();
    });
}

HResult TEpmCache::GetIsReady(bool* ready) {
    return GuardCall([&] {
        RequirePointer(ready);
        *ready = State().Ready();
    });
}

HResult TEpmCache::NewBoard(IEPM_Board** board) {
    return MakeNew<TEPM_Board>(board);
}
HResult TEpmCache::NewTestStage(IEPM_TestStage** stage) {
    return MakeNew<TEPM_TestStage>(stage);
}
HResult TEpmCache::NewTestElement(IEPM_TestElement** element) {
    return MakeNew<TEPM_TestElement>(element);
}
HResult TEpmCache::NewTestResult(IEPM_TestResult** result) {
    return MakeNew<TEPM_TestResult>(result);
}

HResult TEpmCache::AddRecords(int32_t, IResult_ObjectList* records, int32_t,
                              TPortalCallback callback) {
    return GuardCall([&] {
        return PostAndDeliver<TResult_AddUpdateList>(portal::kRecordsPath,
                                                     RecordsToXml(ObjectsOf(records)),
                                                     portal::kXmlContentType, callback);
    });
}

HResult TEpmCache::AddRecordList(int32_t, IResult_ObjectList* records, int32_t,
                                 TPortalCallback callback) {
    return GuardCall([&] {
        return PostAndDeliver<TResult_AddUpdateList>(portal::kRecordListPath,
                                                     RecordsToXml(ObjectsOf(records)),
                                                     portal::kXmlContentType, callback);
    });
}

HResult TEpmCache::FindBoardKindByGUID(const WideString& guid, IEPM_BoardKind** kind) {
    return Found(State().Index().KindsByGuid, guid, kind);
}
HResult TEpmCache::FindEquipmentClassByGUID(const WideString& guid,
                                            IEPM_TestEquipmentClass** equipment) {
    return Found(State().Index().EquipmentByGuid, guid, equipment);
}
HResult TEpmCache::FindAssemblyBatchByGUID(const WideString& guid, IEPM_AssemblyBatch** batch) {
    return Found(State().Index().BatchesByGuid, guid, batch);
}
HResult TEpmCache::FindTestStageByGUID(const WideString& guid, IEPM_TestStage** stage) {
    return Found(State().Index().StagesByGuid, guid, stage);
}
HResult TEpmCache::FindTestElementByGUID(const WideString& guid, IEPM_TestElement** element) {
    return Found(State().Index().ElementsByGuid, guid, element);
}
HResult TEpmCache::FindTestByGUID(const WideString& guid, IEPM_Test** test) {
    return Found(State().Index().TestsByGuid, guid, test);
}
HResult TEpmCache::FindBoardKindByName(const WideString& name, IEPM_BoardKind** kind) {
    return Found(State().Index().KindsByName, name, kind);
}
HResult TEpmCache::FindAssemblyBatchByName(const WideString& name, IEPM_AssemblyBatch** batch) {
    return Found(State().Index().BatchesByName, name, batch);
}

HResult TEpmCache::QueryBoardDetails(int32_t, const WideString& uniqueIds,
                                     TPortalCallback callback) {
    return GuardCall([&] {
        return PostAndDeliver<TEPM_BoardDetails>(portal::kBoardDetailsPath, uniqueIds.ToUtf8(),
                                                 portal::kTextContentType, callback);
    });
}

HResult TEpmCache::AddTestResult(int32_t, IEPM_TestResult* result, TPortalCallback callback) {
    return GuardCall([&] {
        RequirePointer(result);
        return PostAndDeliver<TResult_AddUpdate>(
            portal::kTestResultsPath,
            RecordToXml(ComPtr<IEPM_TestResult>(result).As<IPortalObject>().Get()),
            portal::kXmlContentType, callback);
    });
}

HResult TEpmCache::AddBoard(int32_t, IEPM_Board* board, TPortalCallback callback) {
    return GuardCall([&] {
        RequirePointer(board);
        return PostAndDeliver<TResult_AddUpdate>(
            portal::kBoardsPath, RecordToXml(ComPtr<IEPM_Board>(board).As<IPortalObject>().Get()),
            portal::kXmlContentType, callback);
    });
}

} // namespace ostrel
