// TClassInfoStreamReader: reads a class info answer while it arrives. The
// entries of the class info's lists are cut out of the text as soon as each
// is complete and read into records by a worker thread, while the rest of the
// answer is still on its way; what is left (the root with its own fields and
// the emptied lists) is read once the answer is complete. The records are
// those that reading the whole answer's element tree gives.
//
// Text that is not plainly a class info (comments, CDATA sections,
// declarations or processing instructions after the start) is read as a
// whole at the end instead.
#pragma once

#include "records/epm_results.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ostrel {

class TClassInfoStreamReader {
public:
    // Text nested deeper than maxDepth is refused, as ParseXml refuses it.
    explicit TClassInfoStreamReader(int maxDepth);
    ~TClassInfoStreamReader();
    TClassInfoStreamReader(const TClassInfoStreamReader&) = delete;
    TClassInfoStreamReader& operator=(const TClassInfoStreamReader&) = delete;

    // Room for an answer of length bytes (so that the text does not move
    // while it arrives).
    void Reserve(size_t length) { text_.reserve(length); }
    // Takes the next piece of the answer. Raises EPortalServiceError for text
    // nested too deeply.
    void Append(std::string_view piece);
    // The answer as received, taken out of the reader.
    std::string TakeText() { return std::move(text_); }

    // The whole answer has arrived: reads it into a new class info. Raises
    // EPortalServiceError for text that cannot be read.
    ComPtr<IEPM_ClassInfo> Finish();

private:
    struct TEntry {
        size_t List;
        size_t Begin;
        size_t End;
    };
    // Entries cut out together: their part of the text (valid until the
    // text moves), the entries' places in it, the records read.
    struct TBatch {
        std::string_view Text;
        std::vector<TEntry> Entries;
        std::vector<ComPtr<IUnknown>> Records;
        std::exception_ptr Failure;
    };

    void Scan();
    // A tag [tagBegin_, end) was found complete.
    void TagComplete(size_t end);
    // The entry that began at entryBegin_ ends at end.
    void EndEntry(size_t end);
    // Hands the batch being gathered to the workers.
    void CloseBatch();
    // Reads the next waiting batch; false when none waits.
    bool ReadOneBatch();
    // Reads the batches waiting, beside the worker, until every batch handed
    // over is read.
    void ReadWaitingBatches();
    static void ReadBatch(TBatch& batch);
    void Work();
    void StopWorker();

    int maxDepth_;
    std::string text_;

    // Scanning state: where the scan goes on, the tag being read and the
    // quote it is in, the element depth.
    size_t scanned_ = 0;
    size_t tagBegin_ = std::string::npos;
    char quote_ = 0;
    int depth_ = 0;
    bool rootClosed_ = false;
    // Not plainly a class info: read whole at the end.
    bool whole_ = false;
    // The list whose container is open (at depth 2), and which lists'
    // containers have been seen (only a list's first container is read).
    size_t openList_ = SIZE_MAX;
    std::vector<bool> seen_;
    size_t entryBegin_ = 0;

    // The text outside the entries cut out, and how far it is taken.
    std::string rest_;
    size_t restTaken_ = 0;
    // The batch being gathered: its text begins at batchBegin_.
    std::unique_ptr<TBatch> gathering_;
    size_t batchBegin_ = 0;
    size_t batchEnd_ = 0;

    // Batches in answer order: those before next_ are taken, reading_ of
    // them are being read.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<TBatch>> batches_;
    size_t next_ = 0;
    size_t reading_ = 0;
    bool stopping_ = false;
    // Reads batches while the answer arrives.
    std::thread worker_;
};

} // namespace ostrel
