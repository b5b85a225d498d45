// TPortalConnection: the cache library's HTTP link to the portal server and
// the session it signed in with. Records go out and come back as XML text;
// every answer is read as a result record, also a refusal.
#pragma once

#include "records/portal_service_error.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The server could not be reached or gave no readable answer.
class EPortalUnreachable : public EPortalServiceError {
public:
    using EPortalServiceError::EPortalServiceError;
};

struct THttpAnswer {
    int Status = 0;
    std::string Body;
    // Header fields by name in lower case.
    std::map<std::string, std::string> Headers;

    // The value of the field named so (in any letter case); empty when there
    // is none.
    std::string Header(std::string name) const;
};

// Where an answer's body goes when it is taken piece by piece as it arrives.
class TBodyReceiver {
public:
    virtual ~TBodyReceiver() = default;
    // The length the server announced, before the first piece.
    virtual void Expect(size_t length) = 0;
    // The next piece; false stops the transfer.
    virtual bool Receive(std::string_view piece) = 0;
};

// What the connection takes from a server at most: a hostile or broken
// server cannot make the station hold more or wait longer.
struct TAnswerLimits {
    // Bytes of an answer's body (an attachment's, or any other); a longer
    // answer is refused as soon as it passes the limit or announces more.
    size_t MaxAttachmentBytes = 64 << 20;
    size_t MaxAnswerBytes = 128 << 20;
    // A request and its whole answer.
    std::chrono::milliseconds MaxTime{120000};
};

// path followed by "?name=value" (by "&name=value" when path has a query
// already), the value percent-encoded.
std::string PathWithQuery(const std::string& path, std::string_view name, std::string_view value);

class TPortalConnection {
public:
    explicit TPortalConnection(TAnswerLimits limits = {});
    ~TPortalConnection();

    // Connects to the server ("host:port", "http://host:port") and signs in;
    // the answer is the server's Result_SignIn as XML, whatever it says.
    // Raises EPortalUnreachable when no server answers.
    THttpAnswer SignIn(const std::string& serverAddress, const std::string& user,
                       const std::string& password);
    // Takes the session from a successful sign-in answer; raises
    // EPortalServiceError for a token that is not 64 hexadecimal digits,
    // which goes back to the server in a header.
    void SetSession(std::string token, std::string sessionGuid, std::string userGuid,
                    bool canEditDefinitions);
    // Ends the session on the server (best effort) and forgets it.
    void SignOut();
    // Forgets the session without asking the server (it answered that the
    // session is gone).
    void DropSession();

    bool SignedIn() const { return !token_.empty(); }
    // "http://host:port" of the server last signed in to; empty before.
    const std::string& BaseUrl() const { return baseUrl_; }
    bool CanEditDefinitions() const { return canEdit_; }
    const std::string& SessionGuid() const { return sessionGuid_; }
    const std::string& UserGuid() const { return userGuid_; }

    // Requests with the session's token. Raise EPortalUnreachable without a
    // server or when the answer passes a limit, and EPortalServiceError when
    // not signed in.
    // Get sends If-None-Match with ifNoneMatch when that is not empty. With
    // a receiver, a body answered with status 200 goes to it as it arrives
    // (THttpAnswer::Body stays empty); other answers' bodies are kept as usual.
    THttpAnswer Get(const std::string& path, const std::string& ifNoneMatch = {},
                    TBodyReceiver* receiver = nullptr);
    THttpAnswer Post(const std::string& path, const std::string& body, const char* contentType);
    // The bytes of an attachment (GET, answer limited to attachments' size).
    THttpAnswer GetAttachment(const std::string& path);

private:
    struct TRequest;
    class THandle;
    // Sends the request and gathers its answer; what names the request in
    // errors.
    THttpAnswer Send(const TRequest& request, const std::string& what);
    // The session's token as a header field; raises EPortalServiceError when
    // not signed in.
    std::string BearerHeader() const;

    // The transfer handle: its connection to the server is kept between
    // requests.
    TAnswerLimits limits_;
    std::unique_ptr<THandle> handle_;
    std::string baseUrl_;
    std::string token_;
    std::string sessionGuid_;
    std::string userGuid_;
    bool canEdit_ = false;
};

} // namespace ostrel
