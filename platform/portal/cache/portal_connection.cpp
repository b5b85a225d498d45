#include "platform/portal/cache/portal_connection.h"

#include "platform/portal/protocol/portal_protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <httplib.h>

namespace ostrel {

namespace {

constexpr time_t kConnectSeconds = 3;
constexpr time_t kAnswerSeconds = 120;
// Most bytes reserved ahead for an answer on the strength of its header.
constexpr size_t kMaxReservedAnswer = 256u << 20;

std::string UrlOf(const std::string& address) {
    return address.find("://") == std::string::npos ? "http://" + address : address;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

THttpAnswer Checked(httplib::Result result, const std::string& what) {
    if (!result) {
        throw EPortalUnreachable("the portal server did not answer " + what + ": " +
                                 httplib::to_string(result.error()));
    }
    THttpAnswer answer;
    answer.Status = result->status;
    // Megabytes for a large class info: moved, not copied.
    answer.Body = std::move(result->body);
    for (const auto& [name, value] : result->headers) {
        answer.Headers[LowerCase(name)] = value;
    }
    return answer;
}

} // namespace

TPortalConnection::TPortalConnection() = default;
TPortalConnection::~TPortalConnection() = default;

THttpAnswer TPortalConnection::SignIn(const std::string& serverAddress, const std::string& user,
                                      const std::string& password) {
    DropSession();
    baseUrl_ = UrlOf(serverAddress);
    while (baseUrl_.ends_with('/')) {
        baseUrl_.pop_back();
    }
    client_ = std::make_unique<httplib::Client>(baseUrl_);
    if (!client_->is_valid()) {
        client_.reset();
        throw EPortalUnreachable("not a server address: " + serverAddress);
    }
    client_->set_connection_timeout(kConnectSeconds, 0);
    client_->set_read_timeout(kAnswerSeconds, 0);
    client_->set_write_timeout(kAnswerSeconds, 0);
    client_->set_keep_alive(true);
    // A request's header and body go out without waiting for the server's
    // delayed acknowledgement.
    client_->set_tcp_nodelay(true);
    httplib::Headers headers{
        httplib::make_basic_authentication_header(user, password, /*is_proxy=*/false)};
    return Checked(client_->Post(portal::kSignInPath, headers, "", portal::kTextContentType),
                   "the sign-in");
}

void TPortalConnection::SetSession(std::string token, std::string sessionGuid, std::string userGuid,
                                   bool canEditDefinitions) {
    token_ = std::move(token);
    sessionGuid_ = std::move(sessionGuid);
    userGuid_ = std::move(userGuid);
    canEdit_ = canEditDefinitions;
}

void TPortalConnection::SignOut() {
    if (SignedIn() && client_) {
        client_->Post(portal::kSignOutPath, httplib::Headers{{"Authorization", "Bearer " + token_}},
                      "", portal::kTextContentType);
    }
    DropSession();
}

void TPortalConnection::DropSession() {
    SetSession({}, {}, {}, false);
}

httplib::Client& TPortalConnection::Client() {
    if (!SignedIn() || !client_) {
        throw EPortalServiceError("not signed in to the portal");
    }
    return *client_;
}

std::string THttpAnswer::Header(std::string name) const {
    auto found = Headers.find(LowerCase(std::move(name)));
    return found == Headers.end() ? std::string() : found->second;
}

THttpAnswer TPortalConnection::Get(const std::string& path, const std::string& ifNoneMatch) {
    return Get(path, ifNoneMatch, nullptr);
}

THttpAnswer TPortalConnection::Get(const std::string& path, const std::string& ifNoneMatch,
                                   TBodyReceiver* receiver) {
    httplib::Headers headers{{"Authorization", "Bearer " + token_}};
    if (!ifNoneMatch.empty()) {
        headers.emplace("If-None-Match", ifNoneMatch);
    }
    // A kept body is gathered in one buffer of the announced length, not
    // grown piece by piece (a class info answer has megabytes).
    std::string body;
    bool streaming = false;
    auto result = Client().Get(
        path, headers,
        [&](const httplib::Response& response) {
            streaming = receiver != nullptr && response.status == 200;
            if (response.has_header("Content-Length")) {
                size_t length = std::min<size_t>(
                    std::strtoull(response.get_header_value("Content-Length").c_str(), nullptr, 10),
                    kMaxReservedAnswer);
                if (streaming) {
                    receiver->Expect(length);
                } else {
                    body.reserve(length);
                }
            }
            return true;
        },
        [&](const char* data, size_t length) {
            if (streaming) {
                return receiver->Receive(std::string_view(data, length));
            }
            body.append(data, length);
            return true;
        });
    THttpAnswer answer = Checked(std::move(result), path);
    answer.Body = std::move(body);
    return answer;
}

THttpAnswer TPortalConnection::Post(const std::string& path, const std::string& body,
                                    const char* contentType) {
    return Checked(Client().Post(path, httplib::Headers{{"Authorization", "Bearer " + token_}},
                                 body, contentType),
                   path);
}

} // namespace ostrel
