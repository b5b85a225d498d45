/*
 * Serves the portal over HTTP with libmicrohttpd. The library's polling thread calls OnRequest
 * with each request's head and body chunks. A head that can be answered at once is refused by
 * RefuseBeforeBody before any body is kept. A complete request is handed, with its connection
 * suspended, to a fixed pool of worker threads, where Handle picks the route, identifies the
 * caller, calls TEpmService or TSessionService, and fills the response that Queue then sends once
 * the connection resumes. Answer and ServePage turn an operation's exceptions into refusal records
 * or short pages, and TConnectionWatch shuts down connections whose next head is late; Bind must
 * come before Run, which blocks until Stop.
 */
#include "platform/portal/server/http_server.h"

#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/protocol/record_xml.h"
#include "platform/portal/server/record_field_check.h"
#include "platform/portal/server/record_page.h"
#include "platform/portal/server/yield_csv.h"
#include "platform/portal/server/yield_page.h"
#include "platform/portal/server/yield_text.h"
#include "records/portal_service_error.h"
#include "records/registry.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <microhttpd.h>
#include <netdb.h>
#include <sodium.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ostrel {

// Filled once by ReadHead from the library's view of the head; Body grows only for routes that
// read a body.
struct TPortalHttpServer::TRequest {
    std::string Method;
    std::string Path;
    // Header fields as sent, in order.
    std::vector<std::pair<std::string, std::string>> Fields;
    // One value per argument name: ReadHead's emplace keeps the first of repeated arguments.
    std::map<std::string, std::string> Query;
    std::string SessionCookie;
    std::string RemoteAddress;
    std::string Body;

    // The value of the first field of that name (any letter case); empty when
    // there is none.
    std::string Header(std::string_view name) const {
        for (const auto& [field, value] : Fields) {
            // Names are compared with strcasecmp, so "content-length" finds "Content-Length".
            if (strcasecmp(field.c_str(), std::string(name).c_str()) == 0) {
                return value;
            }
        }
        return {};
    }
    bool HasHeader(std::string_view name) const {
        return std::any_of(Fields.begin(), Fields.end(), [&](const auto& field) {
            return strcasecmp(field.first.c_str(), std::string(name).c_str()) == 0;
        });
    }
    // A missing argument and an empty one both give the empty string.
    std::string Param(const std::string& name) const {
        auto found = Query.find(name);
        return found == Query.end() ? std::string() : found->second;
    }
};

// Filled by a worker and sent by Queue; Status stays 200 unless a route or refusal changes it.
struct TPortalHttpServer::TResponse {
    int Status = 200;
    std::string ContentType;
    std::string Body;
    // A class info text sent from its kept pieces instead of Body.
    std::shared_ptr<const TEpmService::TClassInfoText> Text;
    std::vector<std::pair<std::string, std::string>> Fields;

    void SetContent(std::string body, std::string contentType) {
        Body = std::move(body);
        ContentType = std::move(contentType);
    }
};

namespace {

using TRequest = TPortalHttpServer::TRequest;
using TResponse = TPortalHttpServer::TResponse;

// The longest body (with a length) passed over unread to answer a refusal
// the client reads once it has sent it.
constexpr size_t kMaxPassedOverBody = 2 * portal::kMaxRequestBody;
// Bytes of a long answer handed to the socket at a time.
constexpr size_t kSendBuffer = 256 * 1024;
// The cookie that keeps a browser's session for the record pages.
constexpr const char* kSessionCookie = "ostrel_session";
constexpr const char* kHtmlContentType = "text/html; charset=utf-8";

// Maps each refusal kind to its HTTP status; a value outside the enumeration gives 500.
int StatusOf(TRefusal refusal) {
    switch (refusal) {
    case TRefusal::BadRequest:
        return 400;
    case TRefusal::Unauthorized:
        return 401;
    case TRefusal::Forbidden:
        return 403;
    case TRefusal::NotFound:
        return 404;
    case TRefusal::Conflict:
        return 409;
    case TRefusal::Refused:
        return 422;
    case TRefusal::TooManyTries:
        return 429;
    case TRefusal::Busy:
        return 503;
    }
    return 500;
}

void SendRecord(TResponse& response, IPortalObject* record, int status = 200) {
    response.Status = status;
    response.SetContent(RecordToXml(record), portal::kXmlContentType);
}

// The message on one line: parse errors quote the input, which may hold line
// breaks and control characters (the parser's end-of-input character among
// them) that must not reach the answer's XML.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return text;
}

// Busy and too-many-tries answers tell the client when to come back.
void AddRetryAfter(TResponse& response) {
    // Retry-After is one second, added only to the two statuses that mean "try again".
    if (response.Status == 429 || response.Status == 503) {
        response.Fields.emplace_back("Retry-After", "1");
    }
}

// A result of the answer class with Success false and the message.
void SendRefusal(TResponse& response, const TSerializableClass& answerClass,
                 const std::string& message, int status) {
    // A fresh object of the route's answer class is reached as IPRT_Result so that Success 0 and
    // the message can be set on it whatever its class.
    TSerializable* object = answerClass.Create();
    ComPtr<IPRT_Result> result;
    object->QueryInterface(IPRT_Result::IID, result.OutVoid());
    result->SetSuccess(0);
    result->SetMessage(WideString::FromUtf8(OneLine(message)));
    SendRecord(response, result.As<IPortalObject>().Get(), status);
    AddRetryAfter(response);
}

std::string BearerToken(const TRequest& request) {
    std::string header = request.Header("Authorization");
    constexpr std::string_view kBearer = "Bearer ";
    // The prefix is matched with its exact case; any other scheme, or no header, gives an empty
    // token, which Authenticate then judges.
    return header.starts_with(kBearer) ? header.substr(kBearer.size()) : std::string();
}

// User name and password of an "Authorization: Basic" header; false when
// there is none or it is malformed.
bool BasicCredentials(const TRequest& request, std::string& name, std::string& password) {
    std::string header = request.Header("Authorization");
    constexpr std::string_view kBasic = "Basic ";
    if (!header.starts_with(kBasic)) {
        return false;
    }
    std::string encoded = header.substr(kBasic.size());
    // Base64 decodes to fewer bytes than it encodes, so the encoded length is room enough; the
    // buffer is cut to the decoded length afterwards.
    std::string decoded(encoded.size(), '\0');
    size_t length = 0;
    // The original alphabet with padding is expected and no character is ignored, so any byte
    // outside it makes the header malformed.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(),
                          encoded.data(), encoded.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return false;
    }
    decoded.resize(length);
    // The split is at the first colon: "ann:a:b" gives the name "ann" and the password "a:b", so a
    // password may hold colons and a name cannot.
    size_t colon = decoded.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    name = decoded.substr(0, colon);
    password = decoded.substr(colon + 1);
    return true;
}

// Parses a request body of records. Control characters other than tab, line
// feed and carriage return are refused: XML cannot carry them, and stored
// they would make every later answer holding them unreadable.
TOwned<TXMLElement> ParseBody(const TRequest& request) {
    // Checked byte by byte before parsing so that the refusal can name the value and the offset:
    // byte 0x01 at offset 12 gives "control character 1 at byte 12 of the body".
    for (size_t at = 0; at < request.Body.size(); ++at) {
        auto c = static_cast<unsigned char>(request.Body[at]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) {
            throw ERequestRefused(TRefusal::BadRequest, "not XML: control character " +
                                                            std::to_string(c) + " at byte " +
                                                            std::to_string(at) + " of the body");
        }
    }
    // Nesting is bounded by kMaxRequestDepth.
    return ParseXml(request.Body, portal::kMaxRequestDepth);
}

// The request body as one record of the expected registered name.
template <class TRecord> auto ReadBodyRecord(const TRequest& request) {
    // The expected element is the registered class name without its first character: a name of the
    // form "TX" expects <X>.
    std::string expected = std::string(TRecord::StaticClass().Name).substr(1);
    TOwned<TXMLElement> root = ParseBody(request);
    // The local name is compared, so a namespace prefix on the root does not matter; the refusal
    // quotes the full name as sent.
    if (root->LocalName() != expected) {
        throw ERequestRefused(TRefusal::BadRequest, "expected an " + expected + " record, found <" +
                                                        std::string(root->Name()) + ">");
    }
    // The fields are checked against the raw body before anything is copied into the record.
    CheckRecordFields(request.Body, {root.get()});
    auto record = NewRecord<TRecord>();
    ReadRecord(*root, record.template As<IPortalObject>().Get());
    return record;
}

std::vector<ComPtr<IPRT_Object>> ReadBodyRecords(const TRequest& request) {
    TOwned<TXMLElement> root = ParseBody(request);
    if (root->LocalName() != portal::kRecordsElement) {
        throw ERequestRefused(TRefusal::BadRequest,
                              std::string("expected a <") + portal::kRecordsElement +
                                  "> envelope, found <" + std::string(root->Name()) + ">");
    }
    // Each direct child of the envelope is one record, and all of them are checked together before
    // any is read.
    std::vector<const TXMLElement*> records;
    for (int i = 0; i < root->ChildCount(); ++i) {
        records.push_back(root->Child(i));
    }
    CheckRecordFields(request.Body, records);
    return ReadRecords(*root);
}

// True when an If-None-Match header value (a list of tags, "*" for any)
// names tag; weak tags ("W/...") are compared by their opaque part.
bool TagListed(std::string_view header, std::string_view tag) {
    // Splits the header at commas, trims blanks and tabs, and drops a "W/" prefix; the rest must
    // equal the tag with its quotes. For `W/"abc", "def"` and the tag `"def"`, the second item
    // matches.
    while (!header.empty()) {
        size_t comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        size_t first = item.find_first_not_of(" \t");
        // An item that is all blanks, as in "a,,b", is skipped.
        if (first == std::string_view::npos) {
            continue;
        }
        item = item.substr(first, item.find_last_not_of(" \t") + 1 - first);
        if (item.starts_with("W/")) {
            item.remove_prefix(2);
        }
        if (item == "*" || item == tag) {
            return true;
        }
    }
    return false;
}

// Runs an operation and answers with its record, or with a refusal of the
// answer class: the caller's input never crashes the server.
template <class Operation>
void Answer(TResponse& response, const TSerializableClass& answerClass, Operation&& operation) {
    // ERequestRefused is caught first and keeps its own status. The library's parse error becomes
    // 400, and any other standard exception is logged and becomes 500, all of them in the route's
    // answer class.
    try {
        // An operation that answers with something else than a record has
        // filled the response itself.
        if (ComPtr<IPortalObject> record = operation()) {
            SendRecord(response, record.Get());
        }
    } catch (const ERequestRefused& refused) {
        SendRefusal(response, answerClass, refused.what(), StatusOf(refused.Kind()));
    } catch (const EPortalServiceError& malformed) {
        SendRefusal(response, answerClass, std::string("malformed XML: ") + malformed.what(), 400);
    } catch (const std::exception& failure) {
        std::cerr << "epm-server: " << failure.what() << std::endl;
        SendRefusal(response, answerClass, std::string("server error: ") + failure.what(), 500);
    }
}

enum class TRoute {
    None,
    SignIn,
    SignOut,
    ClassInfo,
    BoardDetails,
    Boards,
    TestResults,
    Records,
    RecordList,
    Ownership,
    Attachment,
    RecordPage,
    BoardSearch,
    YieldPage,
    YieldCsv,
    YieldText,
};

// A GUID in braces as the attachment addresses carry it.
bool IsGuidText(std::string_view text) {
    // Thirty-eight characters are 32 hex digits, 4 hyphens and 2 braces. Only the length, the
    // braces and the character set are checked, not where the hyphens fall.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') {
        return false;
    }
    return std::all_of(text.begin() + 1, text.end() - 1, [](char c) {
        return c == '-' || std::isxdigit(static_cast<unsigned char>(c));
    });
}

// The fixed routes need the exact method and path, so a GET on a POST path finds no route. The
// attachment route also needs a braced GUID after its prefix, while a record page takes any rest
// of the path.
TRoute RouteOf(const TRequest& request) {
    struct TFixedRoute {
        const char* Method;
        const char* Path;
        TRoute Route;
    };
    static const TFixedRoute kRoutes[] = {
        {"POST", portal::kSignInPath, TRoute::SignIn},
        {"POST", portal::kSignOutPath, TRoute::SignOut},
        {"GET", portal::kClassInfoPath, TRoute::ClassInfo},
        {"POST", portal::kBoardDetailsPath, TRoute::BoardDetails},
        {"POST", portal::kBoardsPath, TRoute::Boards},
        {"POST", portal::kTestResultsPath, TRoute::TestResults},
        {"POST", portal::kRecordsPath, TRoute::Records},
        {"POST", portal::kRecordListPath, TRoute::RecordList},
        {"POST", portal::kOwnershipPath, TRoute::Ownership},
        {"GET", portal::kBoardSearchPath, TRoute::BoardSearch},
        {"GET", portal::kYieldPagePath, TRoute::YieldPage},
        {"GET", portal::kYieldCsvPath, TRoute::YieldCsv},
        {"GET", portal::kYieldTextPath, TRoute::YieldText},
    };
    for (const TFixedRoute& route : kRoutes) {
        if (request.Method == route.Method && request.Path == route.Path) {
            return route.Route;
        }
    }
    if (request.Method == "GET" && request.Path.starts_with(portal::kAttachmentsPath) &&
        IsGuidText(std::string_view(request.Path).substr(strlen(portal::kAttachmentsPath)))) {
        return TRoute::Attachment;
    }
    if (request.Method == "GET" && request.Path.starts_with(portal::kRecordPagesPath)) {
        return TRoute::RecordPage;
    }
    return TRoute::None;
}

// A refusal is written in the class that route answers with on success, so a client reads one
// class either way; the routes not listed, pages included, refuse as Result_AddUpdate.
const TSerializableClass& AnswerClassOf(TRoute route) {
    switch (route) {
    case TRoute::SignIn:
    case TRoute::SignOut:
        return TResult_SignIn::StaticClass();
    case TRoute::ClassInfo:
        return TEPM_ClassInfo::StaticClass();
    case TRoute::BoardDetails:
        return TEPM_BoardDetails::StaticClass();
    case TRoute::Records:
    case TRoute::RecordList:
    case TRoute::Ownership:
        return TResult_AddUpdateList::StaticClass();
    case TRoute::Attachment:
        return TResult_GetAttachmentBody::StaticClass();
    default:
        return TResult_AddUpdate::StaticClass();
    }
}

// Operations that read the request body; the others' bodies are passed over
// unkept.
bool ReadsBody(TRoute route) {
    // Only these routes keep the body; the event loop counts the bytes of any other body and drops
    // them.
    switch (route) {
    case TRoute::BoardDetails:
    case TRoute::Boards:
    case TRoute::TestResults:
    case TRoute::Records:
    case TRoute::RecordList:
    case TRoute::Ownership:
        return true;
    default:
        return false;
    }
}

std::string AddressText(const sockaddr* address) {
    // The buffer starts zeroed, so an address of another family, or none, gives the empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr) {
        return {};
    }
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    }
    return text;
}

} // namespace

// Runs complete requests on a fixed set of threads; Drain finishes the work
// queued and ends the threads.
class TPortalHttpServer::TWorkers {
public:
    // The threads start at once and wait on queued_ until work is posted or Drain is called.
    explicit TWorkers(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            threads_.emplace_back([this] { Serve(); });
        }
    }
    ~TWorkers() { Drain(); }

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        queued_.notify_one();
    }

    // Work already queued still runs, since Serve returns only once the queue is empty. A second
    // call, such as the destructor's after an explicit Drain, joins nothing because threads_ has
    // been cleared.
    void Drain() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        queued_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

private:
    void Serve() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                // A thread leaves only when ending_ is set and nothing is left to take.
                queued_.wait(lock, [&] { return ending_ || !queue_.empty(); });
                if (queue_.empty()) {
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs outside the lock so that the other threads can take work meanwhile.
            work();
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool ending_ = false;
};

// Keeps every open connection's deadline for its next request head and
// closes (shuts down) those that miss it. The library closes the socket
// only after telling Forget, so a socket shut down here is never another
// connection's.
class TPortalHttpServer::TConnectionWatch {
public:
    using TClock = std::chrono::steady_clock;

    explicit TConnectionWatch(std::chrono::milliseconds headDeadline)
        : headDeadline_(headDeadline) {}
    ~TConnectionWatch() { Finish(); }

    void Start() {
        thread_ = std::thread([this] { Watch(); });
    }
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            finishing_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // A new connection must send its first head within headDeadline_.
    void Opened(const void* connection, int socket) {
        std::lock_guard lock(mutex_);
        open_[connection] = {socket, TClock::now() + headDeadline_};
    }
    void Forget(const void* connection) {
        std::lock_guard lock(mutex_);
        open_.erase(connection);
    }
    // The head arrived: no deadline until the answer has gone.
    void HeadArrived(const void* connection) {
        std::lock_guard lock(mutex_);
        if (auto found = open_.find(connection); found != open_.end()) {
            found->second.Deadline = TClock::time_point::max();
        }
    }
    // A connection kept open after its answer gets a fresh deadline for its next head; an unknown
    // one is ignored.
    void Answered(const void* connection) {
        std::lock_guard lock(mutex_);
        if (auto found = open_.find(connection); found != open_.end()) {
            found->second.Deadline = TClock::now() + headDeadline_;
        }
    }

private:
    struct TOpen {
        int Socket = -1;
        TClock::time_point Deadline;
    };

    void Watch() {
        // Checks four times per deadline, between 10 ms and 1 s apart: a 30 s deadline is checked
        // every second and a 20 ms one every 10 ms, so a late connection lives at most one period
        // past its deadline.
        auto period = std::clamp(headDeadline_ / 4, std::chrono::milliseconds(10),
                                 std::chrono::milliseconds(1000));
        std::unique_lock lock(mutex_);
        while (!finishing_) {
            // Finish wakes the wait at once; otherwise it ends after one period.
            changed_.wait_for(lock, period);
            TClock::time_point now = TClock::now();
            for (auto& [connection, open] : open_) {
                if (open.Deadline <= now) {
                    // The event loop sees the end of the stream and closes
                    // the connection.
                    shutdown(open.Socket, SHUT_RDWR);
                    // The entry stays until the library calls Forget; the far deadline keeps the
                    // socket from being shut down twice.
                    open.Deadline = TClock::time_point::max();
                }
            }
        }
    }

    std::chrono::milliseconds headDeadline_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const void*, TOpen> open_;
    std::thread thread_;
    bool finishing_ = false;
};

// One request on its way through the event loop: its head, its body as it
// arrives, and its answer once a worker has made it.
struct TPortalHttpServer::TExchange {
    TRequest Request;
    TResponse Response;
    TRoute Route = TRoute::None;
    // Every body byte is counted, including those passed over.
    size_t BodyBytes = 0;
    // Refused before its body: the body is passed over, then the refusal sent.
    bool Refused = false;
    bool Dispatched = false;
    bool Answered = false;
};

// The library's callbacks, with access to the server's parts.
struct TServerCallbacks {
    // The library calls this first with an empty slot when the head is in, then once per body
    // chunk with *uploadSize above zero, then with zero once the body is complete, and again after
    // a resume; each branch below handles one of these calls.
    static MHD_Result OnRequest(void* context, MHD_Connection* connection, const char* url,
                                const char* method, const char*, const char* uploadData,
                                size_t* uploadSize, void** exchangeSlot) {
        auto& server = *static_cast<TPortalHttpServer*>(context);
        auto* exchange = static_cast<TPortalHttpServer::TExchange*>(*exchangeSlot);
        try {
            if (exchange == nullptr) {
                // The deadline is lifted before any other work, so a slow route or upload is never
                // cut by the watch.
                server.watch_->HeadArrived(connection);
                exchange = new TPortalHttpServer::TExchange;
                *exchangeSlot = exchange;
                ReadHead(connection, url, method, exchange->Request);
                exchange->Route = RouteOf(exchange->Request);
                // False means nothing is refused yet: the body, if any, is read and the request
                // dispatched.
                if (!server.RefuseBeforeBody(exchange->Request, exchange->Response)) {
                    return MHD_YES;
                }
                // A body of a known, moderate length is passed over unkept so
                // that a client that sends it before reading gets the answer;
                // any other is not read at all.
                std::string length = exchange->Request.Header("Content-Length");
                // With the limit L, a stated length of 1.5·L is read and dropped before the
                // refusal goes out, while 3·L, a missing or zero length, or a chunked body gets
                // the refusal at once, with no body read.
                if (exchange->Request.HasHeader("Transfer-Encoding") || length.empty() ||
                    length.size() > 9 || std::stoul(length) == 0 ||
                    std::stoul(length) > kMaxPassedOverBody) {
                    return Queue(connection, *exchange);
                }
                exchange->Refused = true;
                return MHD_YES;
            }
            // A body chunk: setting *uploadSize to zero tells the library the chunk is taken.
            if (*uploadSize > 0) {
                exchange->BodyBytes += *uploadSize;
                // A passed-over body can exceed the limit, since its stated length is at most
                // twice it; only a body being kept ends the connection.
                if (exchange->BodyBytes > portal::kMaxRequestBody && !exchange->Refused) {
                    // A chunked body past the limit: nothing more is read and
                    // the connection ends (the library answers no request
                    // whose body it is still receiving).
                    return MHD_NO;
                }
                // Routes that take no body, and refused requests, drop the bytes.
                if (!exchange->Refused && ReadsBody(exchange->Route)) {
                    exchange->Request.Body.append(uploadData, *uploadSize);
                }
                *uploadSize = 0;
                return MHD_YES;
            }
            // The passed-over body has ended, so the refusal made at the head is sent now.
            if (exchange->Refused && !exchange->Answered) {
                return Queue(connection, *exchange);
            }
            if (exchange->Answered) {
                return MHD_YES;
            }
            // The call after the worker's resume: the response is ready.
            if (exchange->Dispatched) {
                return Queue(connection, *exchange);
            }
            exchange->Dispatched = true;
            // Suspended before posting, so the library does not call again for this connection
            // until the worker resumes it after Handle has filled the response.
            MHD_suspend_connection(connection);
            server.workers_->Post([&server, connection, exchange] {
                server.Handle(exchange->Request, exchange->Response);
                MHD_resume_connection(connection);
            });
            return MHD_YES;
        } catch (const std::exception& failure) {
            std::cerr << "epm-server: " << failure.what() << std::endl;
            return MHD_NO;
        }
    }

    // The exchange is freed, and if the connection stays open its next head is due within the head
    // deadline.
    static void OnCompleted(void* context, MHD_Connection* connection, void** exchangeSlot,
                            MHD_RequestTerminationCode) {
        auto& server = *static_cast<TPortalHttpServer*>(context);
        delete static_cast<TPortalHttpServer::TExchange*>(*exchangeSlot);
        *exchangeSlot = nullptr;
        server.watch_->Answered(connection);
    }

    // Any notification other than a start is a close, so the watch lets go of the socket before
    // the library closes it.
    static void OnConnection(void* context, MHD_Connection* connection, void**,
                             MHD_ConnectionNotificationCode code) {
        auto& server = *static_cast<TPortalHttpServer*>(context);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            server.watch_->Opened(connection, info->connect_fd);
        } else {
            server.watch_->Forget(connection);
        }
    }

private:
    static void ReadHead(MHD_Connection* connection, const char* url, const char* method,
                         TRequest& request) {
        request.Method = method;
        request.Path = url;
        MHD_get_connection_values(
            connection, MHD_HEADER_KIND,
            [](void* fields, MHD_ValueKind, const char* name, const char* value) {
                static_cast<std::vector<std::pair<std::string, std::string>>*>(fields)
                    ->emplace_back(name, value != nullptr ? value : "");
                return MHD_YES;
            },
            &request.Fields);
        MHD_get_connection_values(
            connection, MHD_GET_ARGUMENT_KIND,
            [](void* query, MHD_ValueKind, const char* name, const char* value) {
                // Emplace does not overwrite, so "?a=1&a=2" keeps "1".
                static_cast<std::map<std::string, std::string>*>(query)->emplace(
                    name, value != nullptr ? value : "");
                return MHD_YES;
            },
            &request.Query);
        if (const char* cookie =
                MHD_lookup_connection_value(connection, MHD_COOKIE_KIND, kSessionCookie)) {
            request.SessionCookie = cookie;
        }
        const MHD_ConnectionInfo* client =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        request.RemoteAddress = AddressText(client != nullptr ? client->client_addr : nullptr);
    }

    // A class info text is streamed from its kept pieces by a callback, while any other answer's
    // Body is copied. The answer is queued with the response's status, content type and fields.
    static MHD_Result Queue(MHD_Connection* connection, TPortalHttpServer::TExchange& exchange) {
        TResponse& response = exchange.Response;
        MHD_Response* answer = nullptr;
        if (response.Text) {
            // The copied shared pointer keeps the text alive until the library calls the free
            // callback; if no response is made, it is freed here instead.
            auto* text = new std::shared_ptr<const TEpmService::TClassInfoText>(response.Text);
            answer = MHD_create_response_from_callback(
                (*text)->Size(), kSendBuffer,
                [](void* context, uint64_t offset, char* buffer, size_t room) -> ssize_t {
                    auto& source =
                        **static_cast<std::shared_ptr<const TEpmService::TClassInfoText>*>(context);
                    size_t filled = 0;
                    source.Write(static_cast<size_t>(offset), [&](std::string_view part) {
                        size_t taken = std::min(part.size(), room - filled);
                        std::memcpy(buffer + filled, part.data(), taken);
                        filled += taken;
                    });
                    return static_cast<ssize_t>(filled);
                },
                text,
                [](void* context) {
                    delete static_cast<std::shared_ptr<const TEpmService::TClassInfoText>*>(
                        context);
                });
            if (answer == nullptr) {
                delete text;
            }
        } else {
            // Copied, so the sent bytes do not depend on the exchange, which OnCompleted deletes.
            answer = MHD_create_response_from_buffer(response.Body.size(), response.Body.data(),
                                                     MHD_RESPMEM_MUST_COPY);
        }
        if (answer == nullptr) {
            return MHD_NO;
        }
        if (!response.ContentType.empty()) {
            MHD_add_response_header(answer, "Content-Type", response.ContentType.c_str());
        }
        for (const auto& [name, value] : response.Fields) {
            MHD_add_response_header(answer, name.c_str(), value.c_str());
        }
        MHD_Result queued =
            MHD_queue_response(connection, static_cast<unsigned>(response.Status), answer);
        // Only this reference is dropped; the queued connection keeps the response until it is
        // sent.
        MHD_destroy_response(answer);
        // An answer that was not queued leaves Answered false, so a later call may try again.
        exchange.Answered = queued == MHD_YES;
        return queued;
    }
};

TPortalHttpServer::TPortalHttpServer(TSessionService& sessions, TEpmService& epm,
                                     THttpLimits limits)
    : sessions_(sessions), epm_(epm), limits_(limits) {}

// The socket is still ours only when Run never gave it to the library, or failed to start it.
TPortalHttpServer::~TPortalHttpServer() {
    if (listenSocket_ >= 0) {
        close(listenSocket_);
    }
}

// Tries each address the host resolves to and keeps the first that binds, listens and reports its
// name. The port returned is the one actually bound, so port 0 gives the one the system chose.
int TPortalHttpServer::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    auto cannotListen = [&] {
        return std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    };
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        throw cannotListen();
    }
    int bound = -1;
    for (addrinfo* candidate = found; candidate != nullptr && bound < 0;
         candidate = candidate->ai_next) {
        int socketFd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                              candidate->ai_protocol);
        if (socketFd < 0) {
            continue;
        }
        int yes = 1;
        setsockopt(socketFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (bind(socketFd, candidate->ai_addr, candidate->ai_addrlen) == 0 &&
            listen(socketFd, SOMAXCONN) == 0 &&
            getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            // The port is read from the bound address, in network byte order, for either family.
            bound = ntohs(address.ss_family == AF_INET6
                              ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                              : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
            listenSocket_ = socketFd;
        } else {
            close(socketFd);
        }
    }
    freeaddrinfo(found);
    if (bound < 0) {
        throw cannotListen();
    }
    return bound;
}

// Returns false without Bind. Otherwise it blocks until Stop and returns true once every queued
// request is done and the threads have ended.
bool TPortalHttpServer::Run() {
    if (listenSocket_ < 0) {
        return false;
    }
    // Workers and watch exist before the daemon starts, because its callbacks use both from the
    // first connection.
    workers_ = std::make_unique<TWorkers>(limits_.Workers);
    watch_ = std::make_unique<TConnectionWatch>(limits_.HeadDeadline);
    watch_->Start();
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, &TServerCallbacks::OnRequest, this, MHD_OPTION_LISTEN_SOCKET, listenSocket_,
        MHD_OPTION_CONNECTION_LIMIT, limits_.MaxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        limits_.MaxConnectionsPerAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.MaxHeadBytes,
        MHD_OPTION_NOTIFY_COMPLETED, &TServerCallbacks::OnCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, &TServerCallbacks::OnConnection, this,
        MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    // If the library does not start, listenSocket_ stays set, so the destructor closes it.
    if (daemon_ == nullptr) {
        watch_->Finish();
        workers_->Drain();
        return false;
    }
    // The library closes the listening socket when it stops.
    listenSocket_ = -1;
    std::unique_lock lock(stateMutex_);
    running_ = true;
    stateChanged_.notify_all();
    // IsRunning turns true here; a Stop called before Run makes this wait return at once.
    stateChanged_.wait(lock, [&] { return stopAsked_; });
    lock.unlock();
    // No new connections; requests in the workers' hands are answered first.
    MHD_quiesce_daemon(daemon_);
    workers_->Drain();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    // The watch ends last, as stopping the daemon still reports closing connections to Forget.
    watch_->Finish();
    lock.lock();
    running_ = false;
    return true;
}

bool TPortalHttpServer::IsRunning() const {
    std::lock_guard lock(stateMutex_);
    return running_;
}

// May be called from any thread; Run notices it through stateChanged_.
void TPortalHttpServer::Stop() {
    std::lock_guard lock(stateMutex_);
    stopAsked_ = true;
    stateChanged_.notify_all();
}

// True means the response already holds a refusal and no body is to be kept. The checks run in
// order: route, header count, framing, size, then sign-in for a body that will be read.
bool TPortalHttpServer::RefuseBeforeBody(const TRequest& request, TResponse& response) {
    TRoute route = RouteOf(request);
    if (route == TRoute::None) {
        SendRefusal(response, TResult_AddUpdate::StaticClass(), "no such operation (see HTTP.md)",
                    404);
        return true;
    }
    const TSerializableClass& answerClass = AnswerClassOf(route);
    // 431 is HTTP's status for header fields too large or too many.
    if (request.Fields.size() > limits_.MaxHeaderFields) {
        SendRefusal(response, answerClass, "too many header fields", 431);
        return true;
    }
    // One length of plain digits, or a chunked body without a length: any
    // other framing could be read two ways.
    size_t lengths = std::count_if(request.Fields.begin(), request.Fields.end(), [](const auto& f) {
        return strcasecmp(f.first.c_str(), "Content-Length") == 0;
    });
    std::string length = request.Header("Content-Length");
    bool chunked = request.HasHeader("Transfer-Encoding");
    // Two Content-Length fields, one next to Transfer-Encoding, or a value such as "12a" are all
    // refused with 400.
    if (lengths > 1 || (lengths == 1 && chunked) ||
        (lengths == 1 &&
         (length.empty() || length.find_first_not_of("0123456789") != std::string::npos))) {
        SendRefusal(response, answerClass, "the request's Content-Length is not one number", 400);
        return true;
    }
    // A length above the limit is refused before any of the body is read.
    if (length.size() > 9 || (!length.empty() && std::stoul(length) > portal::kMaxRequestBody)) {
        SendRefusal(response, answerClass, "the request body is too large", 413);
        return true;
    }
    // A chunked body, or a length above zero, means a body follows.
    bool bodyComing = chunked || (!length.empty() && std::stoul(length) > 0);
    if (bodyComing && ReadsBody(route)) {
        // A body is read for a signed-in caller only.
        Answer(response, answerClass, [&] {
            sessions_.Authenticate(BearerToken(request), request.RemoteAddress);
            return ComPtr<IPortalObject>();
        });
        return response.Status != 200;
    }
    return false;
}

// Runs on a worker thread. Each route signs the caller in through caller() before reading the
// body, except SignIn, which needs no token.
void TPortalHttpServer::Handle(const TRequest& request, TResponse& response) {
    TRoute route = RouteOf(request);
    const TSerializableClass& answerClass = AnswerClassOf(route);
    auto caller = [&] {
        return sessions_.Authenticate(BearerToken(request), request.RemoteAddress);
    };
    switch (route) {
    case TRoute::SignIn:
        Answer(response, answerClass, [&] {
            std::string name;
            std::string password;
            if (!BasicCredentials(request, name, password)) {
                throw ERequestRefused(TRefusal::Unauthorized,
                                      "sign in with a user name and password (HTTP basic)");
            }
            return sessions_.SignIn(name, password, request.RemoteAddress).As<IPortalObject>();
        });
        return;
    case TRoute::SignOut:
        Answer(response, answerClass, [&] {
            // Only a token that still authenticates is signed out; a stale one gets the refusal.
            caller();
            sessions_.SignOut(BearerToken(request));
            auto result = NewRecord<TResult_SignIn>();
            result->SetSuccess(1);
            result->SetMessage(WideString::FromUtf8("signed out"));
            return result.As<IPortalObject>();
        });
        return;
    case TRoute::ClassInfo:
        Answer(response, answerClass, [&] {
            TCaller signedIn = caller();
            std::string classes = request.Param("classes");
            // A station that holds the answer for the current definitions
            // gets no body again, only the time of this answer.
            if (request.HasHeader("If-None-Match")) {
                std::string tag = epm_.ClassInfoTag(signedIn, classes);
                if (TagListed(request.Header("If-None-Match"), tag)) {
                    response.Status = 304;
                    response.Fields.emplace_back("ETag", tag);
                    response.Fields.emplace_back(portal::kAnswerTimeHeader, epm_.AnswerTimeText());
                    return ComPtr<IPortalObject>();
                }
            }
            // Megabytes of text for a large definition set: written from the
            // kept pieces, never joined.
            response.Text = std::make_shared<TEpmService::TClassInfoText>(
                epm_.ClassInfoText(signedIn, classes));
            response.Status = 200;
            response.ContentType = portal::kXmlContentType;
            response.Fields.emplace_back("ETag", response.Text->Tag());
            return ComPtr<IPortalObject>();
        });
        return;
    case TRoute::BoardDetails:
        // The body is passed as the host's comma text, not parsed as XML.
        Answer(response, answerClass,
               [&] { return epm_.BoardDetails(caller(), request.Body).As<IPortalObject>(); });
        return;
    case TRoute::Boards:
        Answer(response, answerClass, [&] {
            TCaller signedIn = caller();
            auto board = ReadBodyRecord<TEPM_Board>(request);
            return epm_.AddBoard(signedIn, board.Get()).As<IPortalObject>();
        });
        return;
    case TRoute::TestResults:
        Answer(response, answerClass, [&] {
            TCaller signedIn = caller();
            auto result = ReadBodyRecord<TEPM_TestResult>(request);
            return epm_.AddTestResult(signedIn, result.Get()).As<IPortalObject>();
        });
        return;
    case TRoute::Records:
    case TRoute::RecordList:
        Answer(response, answerClass, [&] {
            TCaller signedIn = caller();
            return epm_
                .AddRecords(signedIn, ReadBodyRecords(request),
                            route == TRoute::Records ? TEpmService::TAddMode::AllOrNothing
                                                     : TEpmService::TAddMode::EachOnItsOwn)
                .As<IPortalObject>();
        });
        return;
    case TRoute::Ownership:
        Answer(response, answerClass, [&] {
            TCaller signedIn = caller();
            // The owner's GUID comes from the query argument "owner", the records from the body.
            return epm_.UpdateOwnership(signedIn, request.Param("owner"), ReadBodyRecords(request))
                .As<IPortalObject>();
        });
        return;
    case TRoute::Attachment:
        Answer(response, answerClass, [&] {
            TCaller signedIn = caller();
            TAttachmentContent content = epm_.Attachment(
                signedIn, std::string_view(request.Path).substr(strlen(portal::kAttachmentsPath)));
            response.Status = 200;
            // An attachment stored without a content type is sent as "application/octet-stream".
            response.SetContent(std::move(content.Bytes), content.ContentType.empty()
                                                              ? "application/octet-stream"
                                                              : content.ContentType);
            return ComPtr<IPortalObject>();
        });
        return;
    case TRoute::RecordPage:
        ServePage(request, response, [&](const TCaller& caller) {
            // Whatever follows the prefix is passed on as the GUID, unchecked here.
            std::string guid = request.Path.substr(strlen(portal::kRecordPagesPath));
            response.SetContent(RecordPage(epm_.RecordPage(caller, guid)), kHtmlContentType);
        });
        return;
    case TRoute::BoardSearch:
        ServePage(request, response, [&](const TCaller& caller) {
            std::string uniqueId = request.Param("unique");
            response.SetContent(BoardSearchPage(uniqueId, epm_.FindBoards(caller, uniqueId)),
                                kHtmlContentType);
        });
        return;
    case TRoute::YieldPage:
    case TRoute::YieldCsv:
    case TRoute::YieldText:
        ServePage(
            request, response,
            [&](const TCaller& caller) {
                TYieldChoices choices = epm_.YieldChoices(caller);
                // A kind or batch may be given by name, as the command line does.
                auto param = [&](const std::string& name) {
                    if (name == "kind") {
                        return ChosenGuid(choices.Kinds, request.Param(name), "board kind");
                    }
                    if (name == "batch") {
                        return ChosenGuid(choices.Batches, request.Param(name), "assembly batch");
                    }
                    return request.Param(name);
                };
                // The form is read against the current time.
                TYieldForm form = ReadYieldForm(param, epm_.Now());
                TYieldReport report = epm_.Yield(caller, YieldQueryOf(form));
                if (route == TRoute::YieldCsv) {
                    response.SetContent(YieldCsv(report, form), "text/csv; charset=utf-8");
                    // The download's name is built from the form's From and To, e.g.
                    // "yield-A-B.csv" for From A and To B.
                    response.Fields.emplace_back("Content-Disposition",
                                                 "attachment; filename=\"yield-" + form.From + "-" +
                                                     form.To + ".csv\"");
                } else if (route == TRoute::YieldText) {
                    response.SetContent(YieldText(report, form), portal::kTextContentType);
                } else {
                    response.SetContent(YieldPage(report, form, choices), kHtmlContentType);
                }
            },
            route == TRoute::YieldText ? TPageRefusals::Text : TPageRefusals::Html);
        return;
    case TRoute::None:
        // RefuseBeforeBody has already answered a request with no route, so normally this is not
        // reached.
        SendRefusal(response, answerClass, "no such operation (see HTTP.md)", 404);
        return;
    }
}

// Identifies the caller in this order: session cookie, then basic credentials, which start a
// session and set its cookie, then the bearer token. A refusal becomes a page with its status, and
// any other failure a 500 page.
void TPortalHttpServer::ServePage(const TRequest& request, TResponse& response,
                                  const std::function<void(const TCaller&)>& render,
                                  TPageRefusals refusals) {
    auto sendPage = [&](int status, const std::string& message) {
        response.Status = status;
        if (refusals == TPageRefusals::Text) {
            response.SetContent(message + "\n", portal::kTextContentType);
        } else {
            response.SetContent(MessagePage("Ostrel portal", message), kHtmlContentType);
        }
        AddRetryAfter(response);
    };
    try {
        // A browser signed in once keeps its session in a cookie and is not
        // made to pay a password hash for every page.
        std::optional<TCaller> caller;
        if (!request.SessionCookie.empty()) {
            try {
                // An old cookie's refusal is swallowed, so the credentials below can start a new
                // session.
                caller = sessions_.Authenticate(request.SessionCookie, request.RemoteAddress);
            } catch (const ERequestRefused&) {
                // An old cookie: the credentials below start a new session.
            }
        }
        std::string name;
        std::string password;
        // The new session's token is set as a cookie for every path, unreadable to scripts and not
        // sent by other sites.
        if (!caller && BasicCredentials(request, name, password)) {
            auto signedIn = sessions_.SignIn(name, password, request.RemoteAddress);
            WideString token;
            signedIn->GetSessionToken(&token);
            caller = sessions_.Authenticate(token.ToUtf8(), request.RemoteAddress);
            response.Fields.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" +
                                                           token.ToUtf8() +
                                                           "; Path=/; HttpOnly; SameSite=Strict");
        }
        // With no cookie and no credentials, the bearer token decides, and its refusal becomes the
        // page's status.
        if (!caller) {
            caller = sessions_.Authenticate(BearerToken(request), request.RemoteAddress);
        }
        response.Status = 200;
        render(*caller);
    } catch (const ERequestRefused& refused) {
        // An unauthorized page carries the basic challenge, so a browser asks for a name and
        // password.
        if (refused.Kind() == TRefusal::Unauthorized) {
            response.Fields.emplace_back("WWW-Authenticate",
                                         "Basic realm=\"Ostrel portal\", charset=\"UTF-8\"");
        }
        sendPage(StatusOf(refused.Kind()), refused.what());
    } catch (const std::exception& failure) {
        std::cerr << "epm-server: " << failure.what() << std::endl;
        // The page says only "server error"; the details go to the log.
        sendPage(500, "server error");
    }
}

} // namespace ostrel
