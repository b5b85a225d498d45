// The contract of the portal cache library libportalcache.so: the exports
// GetPortal and GetCache_EPM and the interfaces they hand out. The station
// reaches the portal only through these; the host application signs in and
// out through IPortalConnection. Interfaces are declared in slot order.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"
#include "records/epm_results.h"

namespace ostrel {

// A completion callback: the caller's function and context. The cache calls
// it with the server's message and the result record before the operation
// returns, so the caller reads what it stored right after the call.
struct TPortalCallback {
    void (*Invoke)(void* context, const WideString& message, IPRT_Result* result) = nullptr;
    void* Context = nullptr;
};

// A callback that runs `handler(message, result)`; handler must outlive the
// call it is given to. An exception from the handler is swallowed, since it
// would otherwise cross into the cache library.
template <class Handler> TPortalCallback MakePortalCallback(Handler& handler) {
    return TPortalCallback{[](void* context, const WideString& message, IPRT_Result* result) {
                               try {
                                   (*static_cast<Handler*>(context))(message, result);
                               } catch (...) {
                               }
                           },
                           &handler};
}

// Where the host shows the cache's ReportMessage lines.
struct TPortalMessageSink {
    void (*Show)(void* context, const WideString& line) = nullptr;
    void* Context = nullptr;
};

// The portal session as the station sees it.
class IPortalAccess : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{76BF5E64-EFB3-4B48-B686-CF6FF1ECCB42}"_guid;

    // Shows one line to the user (the host's message sink; standard error
    // when the host set none).
    virtual HResult ReportMessage(const WideString& text) = 0;
    // Gives every record of the list (an IResult_ObjectList whose Objects
    // are the records) the owner on the server. mode: 0. The callback may be
    // empty.
    virtual HResult UpdateOwnership(int32_t mode, const WideString& ownerGuid,
                                    IResult_ObjectList* records, TPortalCallback callback) = 0;
    // Downloads the attachment's body into the per-user cache folder; *path
    // is the local file, empty when the download failed (the reason goes to
    // ReportMessage).
    virtual HResult DownloadAttachment(IPRT_Attachment* attachment, WideString* path) = 0;
    virtual HResult GetSignedIn(bool* signedIn) = 0;
    virtual HResult GetCanEditDefinitions(bool* canEdit) = 0;
    virtual HResult GetSessionGUID(WideString* guid) = 0;
    virtual HResult GetUserGUID(WideString* guid) = 0;
};

class IAutoCache_Abstract : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{99A0A6E8-4AB7-4756-8374-7DB6BFA779D7}"_guid;

    // Loads the named classes (registered names separated by commas) from
    // the server into the class info, replacing the lists of those classes.
    // mode: 1. Without a server it keeps, or loads from disk, the last class
    // info loaded, marked as an offline copy; E_FAIL when there is none.
    virtual HResult RequestClasses(const WideString& classes, int32_t mode) = 0;
};

class IAutoCache_EPM : public IAutoCache_Abstract {
public:
    using BaseInterface = IAutoCache_Abstract;
    static constexpr Guid IID = "{B7048F53-FBCE-4A80-892D-DC1590DCFA01}"_guid;

    // The loaded class info itself, not a copy: records added to its lists
    // are found by the Find operations as well.
    virtual HResult GetClassInfo(IEPM_ClassInfo** info) = 0;
    // True once a class info is loaded.
    virtual HResult GetIsReady(bool* ready) = 0;
    // Empty records, not on the server.
    virtual HResult NewBoard(IEPM_Board** board) = 0;
    virtual HResult NewTestStage(IEPM_TestStage** stage) = 0;
    virtual HResult NewTestElement(IEPM_TestElement** element) = 0;
    virtual HResult NewTestResult(IEPM_TestResult** result) = 0;
    // Adds (or, for records with a GUID, replaces) definition records: all
    // or none (AddRecords), or each on its own (AddRecordList). The result
    // is an IResult_AddUpdateList with one item, carrying the GUID, per
    // record stored. mode: 1, flags: 0.
    virtual HResult AddRecords(int32_t mode, IResult_ObjectList* records, int32_t flags,
                               TPortalCallback callback) = 0;
    virtual HResult AddRecordList(int32_t mode, IResult_ObjectList* records, int32_t flags,
                                  TPortalCallback callback) = 0;
    // Loaded records by exact GUID; none when not loaded.
    virtual HResult FindBoardKindByGUID(const WideString& guid, IEPM_BoardKind** kind) = 0;
    virtual HResult FindEquipmentClassByGUID(const WideString& guid,
                                             IEPM_TestEquipmentClass** equipment) = 0;
    virtual HResult FindAssemblyBatchByGUID(const WideString& guid, IEPM_AssemblyBatch** batch) = 0;
    virtual HResult FindTestStageByGUID(const WideString& guid, IEPM_TestStage** stage) = 0;
    virtual HResult FindTestElementByGUID(const WideString& guid, IEPM_TestElement** element) = 0;
    virtual HResult FindTestByGUID(const WideString& guid, IEPM_Test** test) = 0;
    // The first loaded board kind whose BoardKindName equals the text without
    // regard to letter case.
    virtual HResult FindBoardKindByName(const WideString& name, IEPM_BoardKind** kind) = 0;
    // The first loaded batch whose InstanceName equals the text without
    // regard to letter case.
    virtual HResult FindAssemblyBatchByName(const WideString& name, IEPM_AssemblyBatch** batch) = 0;
};

// Direct server calls; the same object as IAutoCache_EPM answers them.
class IManualCache_EPM : public IAutoCache_EPM {
public:
    using BaseInterface = IAutoCache_EPM;
    static constexpr Guid IID = "{3DF59DEF-6224-4306-8F89-B83F65E90152}"_guid;

    // The boards named by the host's comma text of unique identifiers with
    // their test results: the callback receives an IEPM_BoardDetails.
    virtual HResult QueryBoardDetails(int32_t mode, const WideString& uniqueIds,
                                      TPortalCallback callback) = 0;
    // Store a new test result / register a new board: the callback receives
    // an IResult_AddUpdate whose GUID is the new record's.
    virtual HResult AddTestResult(int32_t mode, IEPM_TestResult* result,
                                  TPortalCallback callback) = 0;
    virtual HResult AddBoard(int32_t mode, IEPM_Board* board, TPortalCallback callback) = 0;
};

// Signing in and out, for the host application; the object behind
// GetPortal answers it.
class IPortalConnection : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{0AC1D4EB-951E-4B05-88EC-6702757A2D56}"_guid;

    // Signs in to the server ("host:port" or "http://host:port"). On failure
    // the status is E_ACCESSDENIED (refused) or E_FAIL (no server) and
    // *message says why.
    virtual HResult SignIn(const WideString& serverAddress, const WideString& user,
                           const WideString& password, WideString* message) = 0;
    // Ends the session on the server and forgets it; the loaded class info
    // stays.
    virtual HResult SignOut() = 0;
    virtual HResult SetMessageSink(TPortalMessageSink sink) = 0;
    // Whether the loaded class info is an offline copy read from disk, and
    // when its records were fetched from the server (0 when none is loaded).
    virtual HResult GetClassInfoOrigin(bool* offlineCopy, TDateTime* fetchedAt) = 0;
    // The server's base address, "http://host:port", as last signed in to;
    // empty before any sign-in. Its record pages are below "/records/".
    virtual HResult GetServerAddress(WideString* address) = 0;
};

} // namespace ostrel

extern "C" {
// Fill *portal / *cache with the library's one object and return S_OK.
ostrel::HResult GetPortal(ostrel::IPortalAccess** portal);
ostrel::HResult GetCache_EPM(ostrel::IAutoCache_EPM** cache);
}

namespace ostrel {
using TGetPortalFunction = HResult (*)(IPortalAccess**);
using TGetCacheEpmFunction = HResult (*)(IAutoCache_EPM**);
} // namespace ostrel
