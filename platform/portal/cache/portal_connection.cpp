#include "platform/portal/cache/portal_connection.h"

#include "platform/portal/protocol/portal_protocol.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>

namespace ostrel {

namespace {

constexpr long kConnectSeconds = 3;
// A transfer that receives nothing for this long is given up.
constexpr long kAnswerSeconds = 30;
// Most bytes reserved ahead for an answer on the strength of its header.
constexpr curl_off_t kMaxReservedAnswer = 256 << 20;
// Bytes taken from the socket per read: a class info of megabytes arrives in
// a few dozen reads rather than thousands.
constexpr long kReceiveBuffer = 512 * 1024;

std::string UrlOf(const std::string& address) {
    return address.find("://") == std::string::npos ? "http://" + address : address;
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// An http or https address with a host: what the connection can talk to.
bool IsServerUrl(const std::string& url) {
    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    char* host = nullptr;
    bool valid = parsed != nullptr &&
                 curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                 curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                 curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                 (std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return valid;
}

// Frees a header list when the request is done.
struct THeaderList {
    curl_slist* Items = nullptr;
    ~THeaderList() { curl_slist_free_all(Items); }
    void Add(const std::string& field) {
        curl_slist* grown = curl_slist_append(Items, field.c_str());
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        Items = grown;
    }
};

} // namespace

std::string PathWithQuery(const std::string& path, std::string_view name, std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string query =
        path + (path.find('?') == std::string::npos ? "?" : "&") + std::string(name) + "=";
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            query += static_cast<char>(c);
        } else {
            query += '%';
            query += kHex[c >> 4];
            query += kHex[c & 15];
        }
    }
    return query;
}

// One libcurl transfer handle, kept for the session so that its connection
// to the server is reused.
class TPortalConnection::THandle {
public:
    THandle() : curl_(curl_easy_init()) {
        if (curl_ == nullptr) {
            throw EPortalUnreachable("no HTTP transfer could be set up");
        }
        // Timeouts without signals: the library runs on the host's threads.
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, kAnswerSeconds);
        curl_easy_setopt(curl_, CURLOPT_BUFFERSIZE, kReceiveBuffer);
        // A request's header and body go out without waiting for the
        // server's delayed acknowledgement.
        curl_easy_setopt(curl_, CURLOPT_TCP_NODELAY, 1L);
        // The portal server is reached directly, never through a proxy
        // named in the environment.
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
    }
    ~THandle() { curl_easy_cleanup(curl_); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    CURL* Curl() const { return curl_; }
    void ClearError() { error_[0] = '\0'; }
    // What went wrong in the last transfer.
    std::string Error(CURLcode code) const {
        return error_[0] != '\0' ? error_ : curl_easy_strerror(code);
    }

private:
    CURL* curl_;
    char error_[CURL_ERROR_SIZE] = {};
};

struct TPortalConnection::TRequest {
    std::string Path;
    std::vector<std::string> Headers;
    // POST when set; GET otherwise.
    const std::string* Body = nullptr;
    TBodyReceiver* Receiver = nullptr;
    size_t MaxBytes = 0;
    // Basic credentials, for the sign-in only.
    const std::string* User = nullptr;
    const std::string* Password = nullptr;
};

namespace {

// What a transfer gathers while the answer arrives.
struct TTransfer {
    CURL* Curl = nullptr;
    TBodyReceiver* Receiver = nullptr;
    THttpAnswer Answer;
    size_t MaxBytes = 0;
    size_t Received = 0;
    bool BodyStarted = false;
    bool Streaming = false;
    bool TooLarge = false;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<TTransfer*>(context);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // The head of a new answer (after an interim one): only the last
        // answer's fields count.
        transfer.Answer.Headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        transfer.Answer.Headers[LowerCase(Trimmed(line.substr(0, colon)))] =
            std::string(Trimmed(line.substr(colon + 1)));
    }
    return line.size();
}

size_t OnBodyPiece(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<TTransfer*>(context);
    size_t length = size * count;
    if (!transfer.BodyStarted) {
        transfer.BodyStarted = true;
        long status = 0;
        curl_easy_getinfo(transfer.Curl, CURLINFO_RESPONSE_CODE, &status);
        transfer.Streaming = transfer.Receiver != nullptr && status == 200;
        // A body of megabytes is gathered in one buffer of the announced
        // length, not grown piece by piece.
        curl_off_t announced = -1;
        curl_easy_getinfo(transfer.Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > static_cast<curl_off_t>(transfer.MaxBytes)) {
            transfer.TooLarge = true;
            return 0;
        }
        if (announced > 0) {
            size_t reserved = static_cast<size_t>(std::min(announced, kMaxReservedAnswer));
            if (transfer.Streaming) {
                transfer.Receiver->Expect(reserved);
            } else {
                transfer.Answer.Body.reserve(reserved);
            }
        }
    }
    transfer.Received += length;
    if (transfer.Received > transfer.MaxBytes) {
        transfer.TooLarge = true;
        return 0;
    }
    if (transfer.Streaming) {
        // Anything but the length taken stops the transfer.
        return transfer.Receiver->Receive(std::string_view(data, length)) ? length : 0;
    }
    transfer.Answer.Body.append(data, length);
    return length;
}

// A session token as the server makes them: 64 hexadecimal digits.
bool IsSessionToken(std::string_view token) {
    return token.size() == 64 && std::all_of(token.begin(), token.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

} // namespace

TPortalConnection::TPortalConnection(TAnswerLimits limits) : limits_(limits) {}
TPortalConnection::~TPortalConnection() = default;

THttpAnswer TPortalConnection::SignIn(const std::string& serverAddress, const std::string& user,
                                      const std::string& password) {
    DropSession();
    handle_.reset();
    baseUrl_ = UrlOf(serverAddress);
    while (baseUrl_.ends_with('/')) {
        baseUrl_.pop_back();
    }
    if (!IsServerUrl(baseUrl_)) {
        throw EPortalUnreachable("not a server address: " + serverAddress);
    }
    handle_ = std::make_unique<THandle>();
    const std::string empty;
    return Send({.Path = portal::kSignInPath,
                 .Headers = {std::string("Content-Type: ") + portal::kTextContentType},
                 .Body = &empty,
                 .User = &user,
                 .Password = &password},
                "the sign-in");
}

void TPortalConnection::SetSession(std::string token, std::string sessionGuid, std::string userGuid,
                                   bool canEditDefinitions) {
    if (!token.empty() && !IsSessionToken(token)) {
        throw EPortalServiceError("the portal server gave an unusable session token");
    }
    token_ = std::move(token);
    sessionGuid_ = std::move(sessionGuid);
    userGuid_ = std::move(userGuid);
    canEdit_ = canEditDefinitions;
}

void TPortalConnection::SignOut() {
    if (SignedIn() && handle_) {
        try {
            Post(portal::kSignOutPath, "", portal::kTextContentType);
        } catch (const EPortalServiceError&) {
            // Best effort: the session ends on the server by itself.
        }
    }
    DropSession();
}

void TPortalConnection::DropSession() {
    SetSession({}, {}, {}, false);
}

std::string TPortalConnection::BearerHeader() const {
    if (!SignedIn() || !handle_) {
        throw EPortalServiceError("not signed in to the portal");
    }
    return "Authorization: Bearer " + token_;
}

std::string THttpAnswer::Header(std::string name) const {
    auto found = Headers.find(LowerCase(name));
    return found == Headers.end() ? std::string() : found->second;
}

THttpAnswer TPortalConnection::Get(const std::string& path, const std::string& ifNoneMatch,
                                   TBodyReceiver* receiver) {
    TRequest request{.Path = path, .Headers = {BearerHeader()}, .Receiver = receiver};
    if (!ifNoneMatch.empty()) {
        request.Headers.push_back("If-None-Match: " + ifNoneMatch);
    }
    return Send(request, path);
}

THttpAnswer TPortalConnection::GetAttachment(const std::string& path) {
    return Send({.Path = path, .Headers = {BearerHeader()}, .MaxBytes = limits_.MaxAttachmentBytes},
                path);
}

THttpAnswer TPortalConnection::Post(const std::string& path, const std::string& body,
                                    const char* contentType) {
    return Send({.Path = path,
                 .Headers = {BearerHeader(), std::string("Content-Type: ") + contentType},
                 .Body = &body},
                path);
}

THttpAnswer TPortalConnection::Send(const TRequest& request, const std::string& what) {
    CURL* curl = handle_->Curl();
    THeaderList headers;
    for (const std::string& field : request.Headers) {
        headers.Add(field);
    }
    // The body goes out with the header, without waiting for a "continue".
    headers.Add("Expect:");
    TTransfer transfer;
    transfer.Curl = curl;
    transfer.Receiver = request.Receiver;
    transfer.MaxBytes = request.MaxBytes != 0 ? request.MaxBytes : limits_.MaxAnswerBytes;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.MaxTime.count()));
    std::string url = baseUrl_ + request.Path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.Items);
    if (request.Body != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.Body->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // Credentials are set for the sign-in alone and cleared right after.
    if (request.User != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.User->c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.Password->c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBodyPiece);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    handle_->ClearError();
    CURLcode code = curl_easy_perform(curl);
    if (request.User != nullptr) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_NONE);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (transfer.TooLarge) {
        throw EPortalUnreachable("the portal server's answer to " + what + " is larger than " +
                                 std::to_string(transfer.MaxBytes) + " bytes");
    }
    if (code != CURLE_OK) {
        throw EPortalUnreachable("the portal server did not answer " + what + ": " +
                                 handle_->Error(code));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    transfer.Answer.Status = static_cast<int>(status);
    return std::move(transfer.Answer);
}

} // namespace ostrel
