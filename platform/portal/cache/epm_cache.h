// TEpmCache: the object behind GetCache_EPM, answering IAutoCache_EPM and
// IManualCache_EPM over the process's cache state. It lives as long as the
// library, so references are counted but never free it.
#pragma once

#include "api/portal/portal_cache.h"

namespace ostrel {

class TEpmCache final : public IManualCache_EPM {
public:
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    HResult RequestClasses(const WideString& classes, int32_t mode) override;
    HResult GetClassInfo(IEPM_ClassInfo** info) override;
    HResult GetIsReady(bool* ready) override;
    HResult NewBoard(IEPM_Board** board) override;
    HResult NewTestStage(IEPM_TestStage** stage) override;
    HResult NewTestElement(IEPM_TestElement** element) override;
    HResult NewTestResult(IEPM_TestResult** result) override;
    HResult AddRecords(int32_t mode, IResult_ObjectList* records, int32_t flags,
                       TPortalCallback callback) override;
    HResult AddRecordList(int32_t mode, IResult_ObjectList* records, int32_t flags,
                          TPortalCallback callback) override;
    HResult FindBoardKindByGUID(const WideString& guid, IEPM_BoardKind** kind) override;
    HResult FindEquipmentClassByGUID(const WideString& guid,
                                     IEPM_TestEquipmentClass** equipment) override;
    HResult FindAssemblyBatchByGUID(const WideString& guid, IEPM_AssemblyBatch** batch) override;
    HResult FindTestStageByGUID(const WideString& guid, IEPM_TestStage** stage) override;
    HResult FindTestElementByGUID(const WideString& guid, IEPM_TestElement** element) override;
    HResult FindTestByGUID(const WideString& guid, IEPM_Test** test) override;
    HResult FindBoardKindByName(const WideString& name, IEPM_BoardKind** kind) override;
    HResult FindAssemblyBatchByName(const WideString& name, IEPM_AssemblyBatch** batch) override;

    HResult QueryBoardDetails(int32_t mode, const WideString& uniqueIds,
                              TPortalCallback callback) override;
    HResult AddTestResult(int32_t mode, IEPM_TestResult* result, TPortalCallback callback) override;
    HResult AddBoard(int32_t mode, IEPM_Board* board, TPortalCallback callback) override;
};

} // namespace ostrel
