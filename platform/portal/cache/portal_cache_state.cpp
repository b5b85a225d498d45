#include "platform/portal/cache/portal_cache_state.h"

#include "common/com/guard.h"
#include "common/services/services.h"
#include "platform/portal/cache/cache_files.h"
#include "platform/portal/cache/class_info_stream.h"
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "records/date_time_text.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace ostrel {

namespace {

// Answers are nested more deeply than requests (station configurations carry
// lists), but are still bounded.
constexpr int kMaxAnswerDepth = 32;
constexpr std::string_view kOfflineHeader = "OSTREL-CLASSINFO ";

// The offline copy: a header line "OSTREL-CLASSINFO FETCHED [TAG CLASSES]"
// (FETCHED a day count, CLASSES the sorted class names joined by commas), then
// the server's answer as received.
constexpr const char* kOfflineCopyFile = "classinfo.xml";
// Beside it, "TAG CHECKED": when the server last answered that the copy with
// that tag is current.
constexpr const char* kCheckTimeFile = "classinfo.checked";

std::set<std::string> SplitClassNames(const std::string& text) {
    std::set<std::string> names;
    std::string name;
    for (char c : text + ",") {
        if (c == ',' || static_cast<unsigned char>(c) <= ' ') {
            if (!name.empty()) {
                names.insert(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

std::string JoinedClassNames(const std::set<std::string>& names) {
    std::string joined;
    for (const auto& name : names) {
        joined += (joined.empty() ? "" : ",") + name;
    }
    return joined;
}

// An entity tag that can be kept in the offline copy's header line: not
// empty, without blanks or control characters.
bool KeepableTag(const std::string& tag) {
    return !tag.empty() && std::none_of(tag.begin(), tag.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
}

// Calls visit with each entry of the named lists, in list order (a null
// entry included).
template <class Visit>
void ForEachEntry(IEPM_ClassInfo* info, const std::set<std::string>& names, Visit&& visit) {
#define OSTREL_VISIT_LIST(List, IEntry, EntryName, TEntry)                                         \
    if (names.contains(EntryName)) {                                                               \
        int32_t count = 0;                                                                         \
        CheckStatus(info->List##Count(&count));                                                    \
        for (int32_t i = 0; i < count; ++i) {                                                      \
            ComPtr<IEntry> entry;                                                                  \
            CheckStatus(info->Get##List##Item(i, entry.Out()));                                    \
            visit(entry.Get());                                                                    \
        }                                                                                          \
    }
    OSTREL_LISTS_EPM_ClassInfo(OSTREL_VISIT_LIST)
#undef OSTREL_VISIT_LIST
}

void SetLastRefreshed(IEPM_ClassInfo* info, const std::set<std::string>& names, TDateTime when) {
    ForEachEntry(info, names, [&](auto* entry) {
        if (entry) {
            CheckStatus(entry->SetLastRefreshed(when));
        }
    });
}

// The entries of the named lists, in list order, by identity: a caller that
// added, removed or replaced an entry since the load shows as another
// sequence. (Definitions change through the server, which changes the tag;
// an entry changed in place is not looked for.)
std::vector<const void*> HeldEntries(IEPM_ClassInfo* info, const std::set<std::string>& names) {
    std::vector<const void*> entries;
    ForEachEntry(info, names, [&](const void* entry) { entries.push_back(entry); });
    return entries;
}

// Replaces the lists of the named classes in target with source's entries.
// The entries taken out that hold no records of their own are added to
// `replaced`; the others are released here.
void ReplaceLists(IEPM_ClassInfo* target, IEPM_ClassInfo* source,
                  const std::set<std::string>& names,
                  std::vector<ComPtr<IPortalObject>>& replaced) {
#define OSTREL_REPLACE_LIST(List, IEntry, EntryName, TEntry)                                       \
    if (names.contains(EntryName)) {                                                               \
        int32_t count = 0;                                                                         \
        if constexpr (TEntry::kListCount == 0) {                                                   \
            CheckStatus(target->List##Count(&count));                                              \
            for (int32_t i = 0; i < count; ++i) {                                                  \
                ComPtr<IEntry> entry;                                                              \
                CheckStatus(target->Get##List##Item(i, entry.Out()));                              \
                replaced.emplace_back(entry.Get());                                                \
            }                                                                                      \
        }                                                                                          \
        CheckStatus(target->Clear##List());                                                        \
        CheckStatus(source->List##Count(&count));                                                  \
        for (int32_t i = 0; i < count; ++i) {                                                      \
            ComPtr<IEntry> entry;                                                                  \
            CheckStatus(source->Get##List##Item(i, entry.Out()));                                  \
            CheckStatus(target->Add##List##Item(entry.Get()));                                     \
        }                                                                                          \
    }
    OSTREL_LISTS_EPM_ClassInfo(OSTREL_REPLACE_LIST)
#undef OSTREL_REPLACE_LIST
}

// Hands a class info answer to a stream reader as it arrives. A failure of
// the reader stops the transfer and is kept for the caller.
class TClassInfoReceiver : public TBodyReceiver {
public:
    explicit TClassInfoReceiver(TClassInfoStreamReader& reader) : reader_(reader) {}

    void Expect(size_t length) override { reader_.Reserve(length); }
    bool Receive(std::string_view piece) override {
        try {
            reader_.Append(piece);
            return true;
        } catch (...) {
            failure_ = std::current_exception();
            return false;
        }
    }
    // Raises the reader's failure, when there was one.
    void Check() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    TClassInfoStreamReader& reader_;
    std::exception_ptr failure_;
};

} // namespace

TPortalCacheState& TPortalCacheState::Instance() {
    static TPortalCacheState state;
    return state;
}

TPortalCacheState::TPortalCacheState()
    : classInfo_(NewRecord<TEPM_ClassInfo>().As<IEPM_ClassInfo>()) {
    LoadOfflineCopy();
}

TPortalCacheState::~TPortalCacheState() {
    // The host may be gone: a failure goes to the standard error.
    writer_.Flush();
    std::string failures = writer_.TakeFailures();
    if (!failures.empty()) {
        std::cerr << "portal: the production data could not be kept for offline use: " << failures
                  << std::endl;
    }
}

void TPortalCacheState::Report(const std::string& line) {
    if (sink_.Show != nullptr) {
        sink_.Show(sink_.Context, WideString::FromUtf8(line));
    } else {
        std::cerr << "portal: " << line << std::endl;
    }
}

void TPortalCacheState::Deliver(const TPortalCallback& callback, IPRT_Result* result) {
    if (callback.Invoke == nullptr) {
        return;
    }
    WideString message;
    result->GetMessage(&message);
    callback.Invoke(callback.Context, message, result);
}

HResult TPortalCacheState::CallWith(ComPtr<IPRT_Result> answer,
                                    const std::function<THttpAnswer()>& request) {
    try {
        THttpAnswer http = request();
        try {
            ReadRecordXml(http.Body, answer.As<IPortalObject>().Get(), kMaxAnswerDepth);
        } catch (const std::exception& unreadable) {
            answer->SetSuccess(0);
            answer->SetMessage(
                WideString::FromUtf8("unreadable answer from the portal server (HTTP " +
                                     std::to_string(http.Status) + "): " + unreadable.what()));
        }
        if (http.Status == 401) {
            connection_.DropSession();
        }
        return S_OK;
    } catch (const EPortalServiceError& failure) {
        answer->SetSuccess(0);
        answer->SetMessage(WideString::FromUtf8(failure.what()));
        Report(failure.what());
        return E_FAIL;
    }
}

HResult TPortalCacheState::RequestClasses(const std::string& classNames) {
    std::set<std::string> names = SplitClassNames(classNames);
    std::string classes = JoinedClassNames(names);
    // Only lists exactly as they were loaded are revalidated: a list a caller
    // changed is loaded again in full.
    bool holding = ready_ && !classTag_.empty() && taggedClasses_ == classes &&
                   HeldEntries(classInfo_.Get(), names) == heldEntries_;
    // The answer is read while it arrives.
    TClassInfoStreamReader reader(kMaxAnswerDepth);
    TClassInfoReceiver receiver(reader);
    ComPtr<IEPM_ClassInfo> answer;
    std::string text;
    std::string tag;
    try {
        THttpAnswer http;
        try {
            http = connection_.Get(PathWithQuery(portal::kClassInfoPath, "classes", classNames),
                                   holding ? classTag_ : std::string(), &receiver);
        } catch (const EPortalUnreachable&) {
            receiver.Check();
            throw;
        }
        if (http.Status == 401) {
            connection_.DropSession();
        }
        if (holding && http.Status == 304) {
            return KeepClassInfo(names, http);
        }
        reader.Append(http.Body);
        answer = reader.Finish();
        // The text is kept for the offline copy.
        text = reader.TakeText();
        tag = http.Header("ETag");
    } catch (const std::exception& failure) {
        return FallBack(failure.what());
    }
    uint8_t success = 0;
    WideString message;
    answer->GetSuccess(&success);
    answer->GetMessage(&message);
    if (success != 1) {
        return FallBack(message.ToUtf8());
    }
    // The index holds entries too: cleared first, so that the entries
    // replaced which nothing else holds are freed on the release thread.
    index_.Clear();
    std::vector<ComPtr<IPortalObject>> replaced;
    ReplaceLists(classInfo_.Get(), answer.Get(), names, replaced);
    std::erase_if(replaced,
                  [](const ComPtr<IPortalObject>& entry) { return !HeldOnlyHere(entry.Get()); });
    release_.Post(std::move(replaced));
    classInfo_->SetMessage(message);
    classInfo_->SetSuccess(1);
    ready_ = true;
    offlineCopy_ = false;
    fetchedAt_ = Clock().Now();
    classTag_ = KeepableTag(tag) ? tag : std::string();
    taggedClasses_ = classes;
    heldEntries_ = HeldEntries(classInfo_.Get(), names);
    serverMessage_ = message.ToUtf8();
    SaveOfflineCopy(std::move(text));
    return S_OK;
}

HResult TPortalCacheState::KeepClassInfo(const std::set<std::string>& names,
                                         const THttpAnswer& http) {
    TDateTime answeredAt =
        ParseDateTimeText(http.Header(portal::kAnswerTimeHeader), TDateTimeKind::DateTime,
                          /*xmlFormat=*/true, DefaultLocaleSettings());
    SetLastRefreshed(classInfo_.Get(), names, answeredAt != 0 ? answeredAt : Clock().Now());
    classInfo_->SetMessage(WideString::FromUtf8(serverMessage_));
    classInfo_->SetSuccess(1);
    offlineCopy_ = false;
    fetchedAt_ = Clock().Now();
    SaveCheckTime();
    return S_OK;
}

HResult TPortalCacheState::FallBack(const std::string& reason) {
    if (!ready_) {
        Report("no production data: " + reason);
        return E_FAIL;
    }
    Report("production data not refreshed (" + reason + "); showing the data fetched " +
           DescribeFetchTime());
    return S_OK;
}

std::string TPortalCacheState::DescribeFetchTime() const {
    TDateParts day = DecodeDate(fetchedAt_);
    TTimeParts time = DecodeTime(fetchedAt_);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", day.Year, day.Month, day.Day,
                  time.Hour, time.Minute);
    return text;
}

void TPortalCacheState::SaveOfflineCopy(std::string answer) {
    char fetched[32];
    std::snprintf(fetched, sizeof fetched, "%.9f", fetchedAt_);
    std::string header = std::string(kOfflineHeader) + fetched;
    if (!classTag_.empty()) {
        header += " " + classTag_ + " " + taggedClasses_;
    }
    // Moved, not copied (a list initialiser would copy the answer's megabytes).
    std::vector<std::string> pieces;
    pieces.push_back(header + "\n");
    pieces.push_back(std::move(answer));
    WriteInBackground(kOfflineCopyFile, std::move(pieces));
}

void TPortalCacheState::SaveCheckTime() {
    char checked[32];
    std::snprintf(checked, sizeof checked, " %.9f\n", fetchedAt_);
    WriteInBackground(kCheckTimeFile, {classTag_ + checked});
}

void TPortalCacheState::WriteInBackground(const char* fileName, std::vector<std::string> pieces) {
    ReportWriteFailures(writer_.TakeFailures());
    try {
        writer_.Post(PortalCacheFolder() / fileName, std::move(pieces));
    } catch (const std::exception& failure) {
        ReportWriteFailures(failure.what());
    }
}

void TPortalCacheState::ReportWriteFailures(const std::string& failures) {
    if (!failures.empty()) {
        Report("the production data could not be kept for offline use: " + failures);
    }
}

void TPortalCacheState::LoadOfflineCopy() {
    try {
        std::filesystem::path folder = PortalCacheFolder();
        std::optional<std::string> text = ReadWholeFile(folder / kOfflineCopyFile);
        if (!text || !text->starts_with(kOfflineHeader)) {
            return;
        }
        size_t newline = text->find('\n');
        std::istringstream header(
            text->substr(kOfflineHeader.size(), newline - kOfflineHeader.size()));
        double fetchedAt = 0;
        std::string tag;
        std::string classes;
        if (!(header >> fetchedAt)) {
            throw std::runtime_error("no fetch time in its first line");
        }
        header >> tag >> classes;
        TClassInfoStreamReader reader(kMaxAnswerDepth);
        reader.Append(std::string_view(*text).substr(newline + 1));
        ComPtr<IEPM_ClassInfo> info = reader.Finish();
        // Found current by the server after it was written: the data is as
        // recent as that answer.
        std::istringstream check(ReadWholeFile(folder / kCheckTimeFile).value_or(""));
        std::string checkedTag;
        double checkedAt = 0;
        if (!tag.empty() && check >> checkedTag >> checkedAt && checkedTag == tag) {
            fetchedAt = std::max(fetchedAt, checkedAt);
        }
        WideString message;
        info->GetMessage(&message);
        classInfo_ = info;
        fetchedAt_ = fetchedAt;
        classTag_ = tag;
        taggedClasses_ = classes;
        heldEntries_ = HeldEntries(classInfo_.Get(), SplitClassNames(classes));
        serverMessage_ = message.ToUtf8();
        classInfo_->SetMessage(WideString::FromUtf8("offline copy of the production data fetched " +
                                                    DescribeFetchTime() +
                                                    "; not refreshed from the portal server yet"));
        ready_ = true;
        offlineCopy_ = true;
    } catch (const std::exception& failure) {
        Report(std::string("the offline copy of the production data is unreadable: ") +
               failure.what());
    }
}

} // namespace ostrel
