// TPortalCacheState: what the cache library keeps for its process: the
// connection and session, the loaded class info with its look-up index, the
// offline copy on disk and where messages go. One per process; the library's
// interfaces work on it.
#pragma once

#include "api/portal/portal_cache.h"
#include "common/com/com_ptr.h"
#include "platform/portal/cache/background_release.h"
#include "platform/portal/cache/background_writer.h"
#include "platform/portal/cache/class_info_index.h"
#include "platform/portal/cache/portal_connection.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class TPortalCacheState {
public:
    static TPortalCacheState& Instance();

    TPortalConnection& Connection() { return connection_; }
    TClassInfoIndex& Index() { return index_; }

    // Never null: an empty class info until the first load.
    IEPM_ClassInfo* ClassInfo() const { return classInfo_.Get(); }
    bool Ready() const { return ready_; }
    bool OfflineCopy() const { return offlineCopy_; }
    TDateTime FetchedAt() const { return fetchedAt_; }

    // RequestClasses: loads the named classes from the server, or falls back
    // to the class info already loaded (the offline copy when nothing came
    // from the server since the library was loaded). When the class info held
    // is the server's answer for the same classes (also the offline copy), the
    // request carries that answer's tag; a server whose definitions have not
    // changed since answers "not modified", and the records held are kept,
    // refreshed at the time of that answer.
    HResult RequestClasses(const std::string& classNames);

    // Sends a request and reads the answer as a TAnswer result. A server that
    // cannot be reached, or a missing session, gives a result with Success
    // false and E_FAIL. A session the server no longer knows is dropped.
    template <class TAnswer, class Request>
    HResult Call(Request&& request, ComPtr<IPRT_Result>& result);

    // Calls the callback, when there is one, with the result's message.
    static void Deliver(const TPortalCallback& callback, IPRT_Result* result);

    void SetMessageSink(TPortalMessageSink sink) { sink_ = sink; }
    void Report(const std::string& line);

    ~TPortalCacheState();

private:
    TPortalCacheState();
    HResult CallWith(ComPtr<IPRT_Result> answer, const std::function<THttpAnswer()>& request);
    void LoadOfflineCopy();
    // The server answered that the class info held for the named classes is
    // current.
    HResult KeepClassInfo(const std::set<std::string>& names, const THttpAnswer& http);
    // Keeps the server's class info answer as received, so that nothing is
    // rendered again; a station loads its production classes in one request.
    // Written and synced on the writer's thread: the class info is ready
    // before the copy is on disk.
    void SaveOfflineCopy(std::string answer);
    // Notes beside the offline copy when its data was last found current.
    void SaveCheckTime();
    // Hands a file of the cache folder to the writer; reports the writes
    // that failed since the last one.
    void WriteInBackground(const char* fileName, std::vector<std::string> pieces);
    void ReportWriteFailures(const std::string& failures);
    HResult FallBack(const std::string& reason);
    // "YYYY-MM-DD hh:mm" of fetchedAt_.
    std::string DescribeFetchTime() const;

    TPortalConnection connection_;
    ComPtr<IEPM_ClassInfo> classInfo_;
    TClassInfoIndex index_;
    bool ready_ = false;
    bool offlineCopy_ = false;
    TDateTime fetchedAt_ = 0;
    // The tag of the server's answer that the class info holds, and the
    // classes asked for (sorted names joined by commas); the tag is empty
    // when the class info is no such answer.
    std::string classTag_;
    std::string taggedClasses_;
    // The loaded entries of the tagged lists, by identity.
    std::vector<const void*> heldEntries_;
    // The message of that answer.
    std::string serverMessage_;
    TPortalMessageSink sink_;
    TBackgroundWriter writer_;
    // Frees the entries a load replaced.
    TBackgroundRelease release_;
};

template <class TAnswer, class Request>
HResult TPortalCacheState::Call(Request&& request, ComPtr<IPRT_Result>& result) {
    result = NewRecord<TAnswer>().template As<IPRT_Result>();
    return CallWith(result, std::function<THttpAnswer()>(std::forward<Request>(request)));
}

} // namespace ostrel
