#include "platform/portal/cache/portal_access.h"

#include "common/atomic_file.h"
#include "common/com/guard.h"
#include "common/com/guid.h"
#include "platform/portal/cache/cache_files.h"
#include "platform/portal/cache/portal_cache_state.h"
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/protocol/sign_in_result.h"

namespace ostrel {

namespace {

TPortalCacheState& State() {
    return TPortalCacheState::Instance();
}

std::string Utf8(HResult (IPRT_Object::*get)(WideString*), IPRT_Object* record) {
    WideString value;
    CheckStatus((record->*get)(&value));
    return value.ToUtf8();
}

} // namespace

std::vector<ComPtr<IPRT_Object>> ObjectsOf(IResult_ObjectList* list) {
    RequirePointer(list);
    int32_t count = 0;
    CheckStatus(list->ObjectsCount(&count));
    std::vector<ComPtr<IPRT_Object>> records;
    for (int32_t i = 0; i < count; ++i) {
        ComPtr<IPRT_Object> record;
        CheckStatus(list->GetObjectsItem(i, record.Out()));
        if (record) {
            records.push_back(record);
        }
    }
    return records;
}

HResult TPortalAccess::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid == IUnknown::IID || iid == IPortalAccess::IID) {
        *object = static_cast<IPortalAccess*>(this);
    } else if (iid == IPortalConnection::IID) {
        *object = static_cast<IPortalConnection*>(this);
    } else {
        return E_NOINTERFACE;
    }
    return S_OK;
}

HResult TPortalAccess::ReportMessage(const WideString& text) {
    return GuardCall([&] { State().Report(text.ToUtf8()); });
}

HResult TPortalAccess::UpdateOwnership(int32_t, const WideString& ownerGuid,
                                       IResult_ObjectList* records, TPortalCallback callback) {
    return GuardCall([&] {
        std::string body = RecordsToXml(ObjectsOf(records));
        std::string path = PathWithQuery(portal::kOwnershipPath, "owner", ownerGuid.ToUtf8());
        ComPtr<IPRT_Result> result;
        HResult status = State().Call<TResult_AddUpdateList>(
            [&] { return State().Connection().Post(path, body, portal::kXmlContentType); }, result);
        TPortalCacheState::Deliver(callback, result.Get());
        return status;
    });
}

HResult TPortalAccess::DownloadAttachment(IPRT_Attachment* attachment, WideString* path) {
    return GuardCall([&] {
        RequirePointer(attachment);
        RequirePointer(path);
        path->Clear();
        std::string guid = Utf8(&IPRT_Object::GetGUID, attachment);
        WideString name;
        CheckStatus(attachment->GetAttachmentName(&name));
        // The GUID goes into the address: only a GUID, nothing that could
        // reach another path or query.
        if (!Guid::TryParse(guid)) {
            State().Report("attachment " + name.ToUtf8() + " not downloaded: its GUID \"" + guid +
                           "\" is not a GUID");
            return;
        }
        try {
            THttpAnswer answer =
                State().Connection().GetAttachment(std::string(portal::kAttachmentsPath) + guid);
            if (answer.Status != 200) {
                State().Report("attachment " + name.ToUtf8() + " not downloaded (HTTP " +
                               std::to_string(answer.Status) + ")");
                return;
            }
            std::filesystem::path folder = PortalCacheFolder() / "attachments";
            std::filesystem::create_directories(folder);
            std::filesystem::path file = folder / SafeAttachmentFileName(guid, name.ToUtf8());
            WriteFileAtomically(file, answer.Body, kPrivateFileMode);
            *path = WideString::FromUtf8(file.string());
        } catch (const std::exception& failure) {
            State().Report("attachment " + name.ToUtf8() + " not downloaded: " + failure.what());
        }
    });
}

HResult TPortalAccess::GetSignedIn(bool* signedIn) {
    return GuardCall([&] {
        RequirePointer(signedIn);
        *signedIn = State().Connection().SignedIn();
    });
}

HResult TPortalAccess::GetCanEditDefinitions(bool* canEdit) {
    return GuardCall([&] {
        RequirePointer(canEdit);
        *canEdit = State().Connection().SignedIn() && State().Connection().CanEditDefinitions();
    });
}

HResult TPortalAccess::GetSessionGUID(WideString* guid) {
    return GuardCall([&] {
        RequirePointer(guid);
        *guid = WideString::FromUtf8(State().Connection().SessionGuid());
    });
}

HResult TPortalAccess::GetUserGUID(WideString* guid) {
    return GuardCall([&] {
        RequirePointer(guid);
        *guid = WideString::FromUtf8(State().Connection().UserGuid());
    });
}

HResult TPortalAccess::SignIn(const WideString& serverAddress, const WideString& user,
                              const WideString& password, WideString* message) {
    return GuardCall([&] {
        RequirePointer(message);
        message->Clear();
        TPortalConnection& connection = State().Connection();
        auto result = NewRecord<TResult_SignIn>();
        try {
            THttpAnswer answer =
                connection.SignIn(serverAddress.ToUtf8(), user.ToUtf8(), password.ToUtf8());
            ReadRecordXml(answer.Body, result.As<IPortalObject>().Get(), 8);
        } catch (const std::exception& failure) {
            *message = WideString::FromUtf8(failure.what());
            return E_FAIL;
        }
        CheckStatus(result->GetMessage(message));
        uint8_t success = 0;
        uint8_t canEdit = 0;
        result->GetSuccess(&success);
        result->GetCanEditDefinitions(&canEdit);
        if (success != 1) {
            return E_ACCESSDENIED;
        }
        WideString token;
        WideString session;
        WideString userGuid;
        result->GetSessionToken(&token);
        result->GetSessionGUID(&session);
        result->GetUserGUID(&userGuid);
        try {
            connection.SetSession(token.ToUtf8(), session.ToUtf8(), userGuid.ToUtf8(),
                                  canEdit == 1);
        } catch (const EPortalServiceError& unusable) {
            *message = WideString::FromUtf8(unusable.what());
            return E_FAIL;
        }
        return S_OK;
    });
}

HResult TPortalAccess::SignOut() {
    return GuardCall([&] { State().Connection().SignOut(); });
}

HResult TPortalAccess::SetMessageSink(TPortalMessageSink sink) {
    return GuardCall([&] { State().SetMessageSink(sink); });
}

HResult TPortalAccess::GetClassInfoOrigin(bool* offlineCopy, TDateTime* fetchedAt) {
    return GuardCall([&] {
        RequirePointer(offlineCopy);
        RequirePointer(fetchedAt);
        *offlineCopy = State().OfflineCopy();
        *fetchedAt = State().Ready() ? State().FetchedAt() : 0;
    });
}

HResult TPortalAccess::GetServerAddress(WideString* address) {
    return GuardCall([&] {
        RequirePointer(address);
        *address = WideString::FromUtf8(State().Connection().BaseUrl());
    });
}

} // namespace ostrel
