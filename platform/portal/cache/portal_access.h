// TPortalAccess: the object behind GetPortal. It answers IPortalAccess for the
// station and IPortalConnection for the host; it lives as long as the
// library, so references are counted but never free it.
#pragma once

#include "api/portal/portal_cache.h"

namespace ostrel {

class TPortalAccess final : public IPortalAccess, public IPortalConnection {
public:
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    HResult ReportMessage(const WideString& text) override;
    HResult UpdateOwnership(int32_t mode, const WideString& ownerGuid, IResult_ObjectList* records,
                            TPortalCallback callback) override;
    HResult DownloadAttachment(IPRT_Attachment* attachment, WideString* path) override;
    HResult GetSignedIn(bool* signedIn) override;
    HResult GetCanEditDefinitions(bool* canEdit) override;
    HResult GetSessionGUID(WideString* guid) override;
    HResult GetUserGUID(WideString* guid) override;

    HResult SignIn(const WideString& serverAddress, const WideString& user,
                   const WideString& password, WideString* message) override;
    HResult SignOut() override;
    HResult SetMessageSink(TPortalMessageSink sink) override;
    HResult GetClassInfoOrigin(bool* offlineCopy, TDateTime* fetchedAt) override;
    HResult GetServerAddress(WideString* address) override;
};

// The records of an object list, for sending.
std::vector<ComPtr<IPRT_Object>> ObjectsOf(IResult_ObjectList* list);

} // namespace ostrel
