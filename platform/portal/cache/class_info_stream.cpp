#include "platform/portal/cache/class_info_stream.h"

#include "platform/portal/protocol/record_xml.h"
#include "records/portal_service_error.h"
#include "records/xml_flat_element.h"
#include "records/xml_text.h"

#include <cstring>

namespace ostrel {

namespace {

// Entries are handed to the workers in batches of about this much text.
constexpr size_t kBatchBytes = 32 * 1024;

// Depths in the answer: the root, a list's container, an entry.
constexpr int kContainerDepth = 2;
constexpr int kEntryDepth = 3;

// A list of the class info: the name of its container, how an entry is read
// from its text and how it is added.
struct TListKind {
    std::string_view Name;
    ComPtr<IUnknown> (*Read)(std::string_view text, TXMLFlatElement& flat);
    HResult (*Add)(IEPM_ClassInfo* info, IUnknown* entry);
};

// An entry of class TEntry read as the record reads its lists: a new TEntry,
// filled from the entry's element, kept when it is an IEntry. An entry of
// plain fields is read without an element tree.
template <class IEntry, class TEntry>
ComPtr<IUnknown> ReadEntry(std::string_view text, TXMLFlatElement& flat) {
    TOwned<TSerializable> record(TEntry::StaticClass().Create());
    if (!flat.Parse(text) || !flat.Read(*record)) {
        record.reset(TEntry::StaticClass().Create());
        TOwned<TXMLElement> element = ParseXmlOfBoundedDepth(text);
        record->ReadFrom(*element);
    }
    IEntry* entry = nullptr;
    if (Failed(record->QueryInterface(IEntry::IID, reinterpret_cast<void**>(&entry)))) {
        return {};
    }
    record.release();
    return ComPtr<IUnknown>::Attach(entry);
}

#define OSTREL_LIST_KIND(List, IEntry, EntryName, TEntry)                                          \
    TListKind{#List, &ReadEntry<IEntry, TEntry>, [](IEPM_ClassInfo* info, IUnknown* entry) {       \
                  return info->Add##List##Item(static_cast<IEntry*>(entry));                       \
              }},
const TListKind kLists[] = {OSTREL_LISTS_EPM_ClassInfo(OSTREL_LIST_KIND)};
#undef OSTREL_LIST_KIND
constexpr size_t kListCount = sizeof kLists / sizeof kLists[0];

// The list whose container the start tag names, matched as the element
// tree finds a child; SIZE_MAX for none.
size_t ListNamed(std::string_view tag) {
    std::string_view name = tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1);
    for (size_t i = 0; i < kListCount; ++i) {
        if (TXmlNameKey(kLists[i].Name).Matches(name)) {
            return i;
        }
    }
    return SIZE_MAX;
}

} // namespace

TClassInfoStreamReader::TClassInfoStreamReader(int maxDepth)
    : maxDepth_(maxDepth), seen_(kListCount, false) {}

TClassInfoStreamReader::~TClassInfoStreamReader() {
    StopWorker();
}

void TClassInfoStreamReader::Append(std::string_view piece) {
    // Batches point into the text: before it moves to a larger buffer, the
    // batches waiting are read.
    if (text_.size() + piece.size() > text_.capacity()) {
        ReadWaitingBatches();
    }
    text_.append(piece);
    Scan();
}

void TClassInfoStreamReader::Scan() {
    const char* data = text_.data();
    const size_t size = text_.size();
    size_t i = scanned_;
    while (i < size && !whole_) {
        if (tagBegin_ == std::string::npos) {
            const void* less = std::memchr(data + i, '<', size - i);
            if (less == nullptr) {
                i = size;
                break;
            }
            tagBegin_ = static_cast<size_t>(static_cast<const char*>(less) - data);
            quote_ = 0;
            i = tagBegin_ + 1;
            continue;
        }
        if (i == tagBegin_ + 1 && (data[i] == '!' || data[i] == '?')) {
            // Comments, sections, declarations: read as a whole.
            whole_ = true;
            break;
        }
        if (quote_ != 0) {
            const void* close = std::memchr(data + i, quote_, size - i);
            if (close == nullptr) {
                i = size;
                break;
            }
            quote_ = 0;
            i = static_cast<size_t>(static_cast<const char*>(close) - data) + 1;
            continue;
        }
        // Outside quotes the tag ends at the first '>', unless a quote opens
        // before it (end tags have no quotes). Locals only in this loop: it
        // runs over every character of every tag.
        const bool endTag = data[tagBegin_ + 1] == '/';
        size_t j = i;
        while (j < size && data[j] != '>' && (endTag || (data[j] != '"' && data[j] != '\''))) {
            ++j;
        }
        if (j == size) {
            i = size;
            break;
        }
        if (data[j] == '>') {
            TagComplete(j + 1);
            tagBegin_ = std::string::npos;
        } else {
            quote_ = data[j];
        }
        i = j + 1;
    }
    scanned_ = i;
}

void TClassInfoStreamReader::TagComplete(size_t end) {
    std::string_view tag(text_.data() + tagBegin_, end - tagBegin_);
    if (tag[1] == '/') {
        if (depth_ == kEntryDepth && openList_ != SIZE_MAX) {
            EndEntry(end);
        } else if (depth_ == kContainerDepth && openList_ != SIZE_MAX) {
            CloseBatch();
            openList_ = SIZE_MAX;
        }
        --depth_;
        rootClosed_ = rootClosed_ || depth_ <= 0;
        return;
    }
    const bool selfClosing = tag.size() > 2 && tag[tag.size() - 2] == '/';
    const int depth = depth_ + 1;
    if (depth > maxDepth_) {
        throw EPortalServiceError("XML nested deeper than " + std::to_string(maxDepth_) +
                                  " levels");
    }
    if (!rootClosed_ && depth == kContainerDepth) {
        size_t list = ListNamed(tag);
        // Only a list's first container is read (a later one is passed over).
        if (list != SIZE_MAX && !seen_[list]) {
            seen_[list] = true;
            openList_ = selfClosing ? SIZE_MAX : list;
        }
    } else if (depth == kEntryDepth && openList_ != SIZE_MAX) {
        entryBegin_ = tagBegin_;
        if (selfClosing) {
            EndEntry(end);
        }
    }
    if (!selfClosing) {
        depth_ = depth;
    }
    // A root that closes itself ends the answer as its end tag would: the
    // tree reads nothing after it, so no list after it is cut out.
    rootClosed_ = rootClosed_ || (selfClosing && depth <= 1);
}

void TClassInfoStreamReader::EndEntry(size_t end) {
    if (!gathering_) {
        gathering_ = std::make_unique<TBatch>();
        batchBegin_ = entryBegin_;
    }
    gathering_->Entries.push_back({openList_, entryBegin_ - batchBegin_, end - batchBegin_});
    batchEnd_ = end;
    if (batchEnd_ - batchBegin_ >= kBatchBytes) {
        CloseBatch();
    }
}

void TClassInfoStreamReader::CloseBatch() {
    if (!gathering_) {
        return;
    }
    gathering_->Text = std::string_view(text_).substr(batchBegin_, batchEnd_ - batchBegin_);
    rest_.append(text_, restTaken_, batchBegin_ - restTaken_);
    restTaken_ = batchEnd_;
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(gathering_));
        if (!worker_.joinable() && !stopping_) {
            worker_ = std::thread([this] { Work(); });
        }
    }
    changed_.notify_all();
}

bool TClassInfoStreamReader::ReadOneBatch() {
    TBatch* batch = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (next_ == batches_.size()) {
            return false;
        }
        batch = batches_[next_++].get();
        ++reading_;
    }
    ReadBatch(*batch);
    {
        std::lock_guard lock(mutex_);
        --reading_;
    }
    changed_.notify_all();
    return true;
}

void TClassInfoStreamReader::ReadBatch(TBatch& batch) {
    try {
        TOwned<TXMLFlatElement> flat = MakeOwned<TXMLFlatElement>();
        for (const TEntry& entry : batch.Entries) {
            batch.Records.push_back(kLists[entry.List].Read(
                batch.Text.substr(entry.Begin, entry.End - entry.Begin), *flat));
        }
    } catch (...) {
        batch.Failure = std::current_exception();
    }
}

void TClassInfoStreamReader::ReadWaitingBatches() {
    // This thread reads the batches left beside the worker, and waits for
    // the one the worker may still be reading.
    while (ReadOneBatch()) {
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return reading_ == 0; });
}

void TClassInfoStreamReader::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || next_ < batches_.size(); });
        if (stopping_) {
            return;
        }
        lock.unlock();
        ReadOneBatch();
        lock.lock();
    }
}

void TClassInfoStreamReader::StopWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

ComPtr<IEPM_ClassInfo> TClassInfoStreamReader::Finish() {
    auto info = NewRecord<TEPM_ClassInfo>();
    if (whole_) {
        StopWorker();
        ReadRecordXml(text_, info.As<IPortalObject>().Get(), maxDepth_);
        return info.As<IEPM_ClassInfo>();
    }
    CloseBatch();
    rest_.append(text_, restTaken_);
    ReadWaitingBatches();
    StopWorker();
    ReadRecordXml(rest_, info.As<IPortalObject>().Get(), maxDepth_);
    ComPtr<IEPM_ClassInfo> answer = info.As<IEPM_ClassInfo>();
    for (const auto& batch : batches_) {
        if (batch->Failure) {
            std::rethrow_exception(batch->Failure);
        }
        for (size_t i = 0; i < batch->Entries.size(); ++i) {
            if (IUnknown* entry = batch->Records[i].Get()) {
                CheckStatus(kLists[batch->Entries[i].List].Add(answer.Get(), entry));
            }
        }
    }
    return answer;
}

} // namespace ostrel
