// The HTTP layer against cheap attacks, in-process on loopback: bodies are
// bounded before they are read, slow heads neither hold workers nor stay
// open, connections are bounded per address, password checks are bounded,
// cost the same for unknown names and are not repeated for every record page.
#include "platform/portal/protocol/portal_protocol.h"
#include "platform/portal/server/http_server.h"
#include "store_fixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ostrel {
namespace {

// Every wait in these tests is bounded by this; none is expected to take it.
constexpr int kPatienceMs = 20000;

// A raw client socket to the server, from a chosen loopback address.
class TRawClient {
public:
    TRawClient(int port, const char* from = "127.0.0.1") {
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~TRawClient() { close(socket_); }
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }
    // True when the server has answered or closed: something to read.
    bool Readable(int timeoutMs) {
        pollfd waiting{socket_, POLLIN, 0};
        return poll(&waiting, 1, timeoutMs) == 1;
    }
    // Everything until the server closes or a whole answer has come (its
    // Content-Length read); empty when the server closed without a word.
    // Bytes of a following answer stay for the next call.
    std::string ReadAnswer() {
        std::string answer = std::move(pending_);
        pending_.clear();
        char buffer[65536];
        for (;;) {
            size_t headEnd = answer.find("\r\n\r\n");
            size_t lengthAt = answer.find("Content-Length: ");
            if (headEnd != std::string::npos && lengthAt != std::string::npos &&
                lengthAt < headEnd) {
                size_t end = headEnd + 4 + std::stoul(answer.substr(lengthAt + 16));
                if (answer.size() >= end) {
                    pending_ = answer.substr(end);
                    answer.resize(end);
                    return answer;
                }
            }
            if (!Readable(kPatienceMs)) {
                return answer;
            }
            ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return answer;
            }
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    // True when the server closed the connection without answering.
    bool ClosedByServer() {
        char byte = 0;
        return Readable(kPatienceMs) && recv(socket_, &byte, 1, 0) <= 0;
    }

private:
    int socket_ = -1;
    bool connected_ = false;
    std::string pending_;
};

int StatusOf(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") ? std::stoi(answer.substr(9, 3)) : 0;
}

std::string BasicHeader(const std::string& user, const std::string& password) {
    std::string plain = user + ":" + password;
    std::string encoded(sodium_base64_ENCODED_LEN(plain.size(), sodium_base64_VARIANT_ORIGINAL),
                        '\0');
    sodium_bin2base64(encoded.data(), encoded.size(),
                      reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.size() - 1);
    return "Authorization: Basic " + encoded + "\r\n";
}

class HttpLimitsTest : public testing::StoreTest {
protected:
    static constexpr const char* kPassword = "editor-password-1";

    HttpLimitsTest() {
        sessions_.AddAccount("editor", kPassword, TAccountRole::Editor);
        Serve(std::chrono::milliseconds(300));
    }
    ~HttpLimitsTest() override { StopServing(); }

    // Starts the server with a head deadline: short for the tests of slow
    // clients, long where many clients started at once must all be heard on
    // a busy machine.
    void Serve(std::chrono::milliseconds headDeadline) {
        THttpLimits limits;
        limits.MaxConnectionsPerAddress = 8;
        limits.HeadDeadline = headDeadline;
        server_ = std::make_unique<TPortalHttpServer>(sessions_, epm_, limits);
        port_ = server_->Bind("127.0.0.1", 0);
        serving_ = std::thread([this] { server_->Run(); });
    }
    void StopServing() {
        server_->Stop();
        serving_.join();
    }

    // One request on a new connection from the address; the whole answer.
    std::string Ask(const std::string& request, const char* from = "127.0.0.1") {
        TRawClient client(port_, from);
        EXPECT_TRUE(client.Connected());
        client.Send(request);
        return client.ReadAnswer();
    }

    std::string SignIn() {
        std::string answer =
            Ask(std::string("POST ") + portal::kSignInPath + " HTTP/1.1\r\nHost: portal\r\n" +
                BasicHeader("editor", kPassword) + "Content-Length: 0\r\n\r\n");
        size_t at = answer.find("<SessionToken>");
        EXPECT_NE(at, std::string::npos) << answer;
        return at == std::string::npos ? std::string() : answer.substr(at + 14, 64);
    }

    // Sends a chunked body of up to `total` bytes; the bytes the server took
    // before it answered or closed, and its answer.
    std::pair<size_t, std::string> SendChunked(const std::string& path, const std::string& token,
                                               size_t total) {
        TRawClient client(port_);
        std::string head = "POST " + path + " HTTP/1.1\r\nHost: portal\r\n" +
                           "Content-Type: text/xml\r\nTransfer-Encoding: chunked\r\n";
        if (!token.empty()) {
            head += "Authorization: Bearer " + token + "\r\n";
        }
        client.Send(head + "\r\n");
        const std::string chunk = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";
        size_t sent = 0;
        while (sent < total && !client.Readable(0) && client.Send(chunk)) {
            sent += 0x100000;
        }
        return {sent, client.ReadAnswer()};
    }

    // While checks are held, every password check waits until they are let
    // go, so that the test decides how many run at once, not the scheduler.
    void HoldPasswordChecks() {
        std::lock_guard lock(gateMutex_);
        checksHeld_ = true;
    }
    void ReleasePasswordChecks() {
        {
            std::lock_guard lock(gateMutex_);
            checksHeld_ = false;
        }
        gate_.notify_all();
    }

    std::atomic<int> passwordChecks_ = 0;
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool checksHeld_ = false;
    TSessionService sessions_{*store_, clock_, std::chrono::minutes(60),
                              [this](const std::string& hash, std::string_view password) {
                                  ++passwordChecks_;
                                  std::unique_lock lock(gateMutex_);
                                  gate_.wait(lock, [this] { return !checksHeld_; });
                                  lock.unlock();
                                  return VerifyPassword(hash, password);
                              }};
    TEpmService epm_{*store_, clock_};
    std::unique_ptr<TPortalHttpServer> server_;
    std::thread serving_;
    int port_ = 0;
};

TEST_F(HttpLimitsTest, ChunkedBodiesAreRefusedBeforeTheyAreRead) {
    constexpr size_t kSent = 64 << 20;
    const std::string token = SignIn();
    struct TCase {
        const char* Why;
        std::string Path;
        std::string Token;
        int Status; // 0: the connection may end without an answer
    } const kCases[] = {
        {"no such operation", "/epm/v1/nothing", "", 404},
        {"no session", portal::kRecordsPath, "", 401},
        {"forged session", portal::kRecordsPath, std::string(64, 'a'), 401},
        {"signed in, but beyond the limit", portal::kRecordsPath, token, 0},
    };
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Why);
        auto [sent, answer] = SendChunked(c.Path, c.Token, kSent);
        // The server stopped taking the body long before its end: at the
        // limit at the latest (the socket buffers hold a few MiB more).
        EXPECT_LT(sent, portal::kMaxRequestBody + (8 << 20));
        if (c.Status != 0) {
            EXPECT_EQ(StatusOf(answer), c.Status) << answer.substr(0, 200);
        } else if (!answer.empty()) {
            EXPECT_EQ(StatusOf(answer), 413) << answer.substr(0, 200);
        }
    }
}

TEST_F(HttpLimitsTest, FramingThatCouldBeReadTwoWaysIsRefused) {
    const std::string token = SignIn();
    const std::string head = std::string("POST ") + portal::kBoardDetailsPath +
                             " HTTP/1.1\r\nHost: portal\r\nAuthorization: Bearer " + token + "\r\n";
    struct TCase {
        const char* Why;
        std::string Fields;
        int Status;
    } const kCases[] = {
        {"length not a number", "Content-Length: abc\r\n", 400},
        {"length in exponent form", "Content-Length: 1e3\r\n", 400},
        {"two lengths", "Content-Length: 1\r\nContent-Length: 2\r\n", 400},
        {"length and chunked", "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n", 400},
        {"too many fields",
         [] {
             std::string fields;
             for (int i = 0; i < 100; ++i) {
                 fields += "X-Field-" + std::to_string(i) + ": 1\r\n";
             }
             return fields;
         }(),
         431},
        {"no length: an empty body", "", 200},
    };
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Why);
        std::string answer = Ask(head + c.Fields + "\r\nXY");
        EXPECT_EQ(StatusOf(answer), c.Status) << answer.substr(0, 300);
    }

    // Two requests sent at once are both answered, in order.
    TRawClient client(port_);
    std::string one = std::string("GET ") + portal::kAttachmentsPath +
                      "{00000000-0000-0000-0000-000000000001} HTTP/1.1\r\nHost: portal\r\n" +
                      "Authorization: Bearer " + token + "\r\n\r\n";
    std::string two = std::string("POST /epm/v1/nothing HTTP/1.1\r\nHost: portal\r\n") +
                      "Content-Length: 0\r\n\r\n";
    client.Send(one + two);
    std::string first = client.ReadAnswer();
    std::string second = client.ReadAnswer();
    EXPECT_EQ(StatusOf(first), 404) << first;
    EXPECT_NE(first.find("attachment"), std::string::npos) << first;
    EXPECT_EQ(StatusOf(second), 404) << second;
    EXPECT_NE(second.find("no such operation"), std::string::npos) << second;
}

TEST_F(HttpLimitsTest, SlowHeadsShutNobodyOutAndAreClosed) {
    // More slow connections than workers, from two addresses; each sends
    // part of a head and then nothing.
    std::vector<std::unique_ptr<TRawClient>> slow;
    for (const char* from : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"}) {
        for (int i = 0; i < 8; ++i) {
            slow.push_back(std::make_unique<TRawClient>(port_, from));
            slow.back()->Send("GET /epm/v1/classinfo HTTP/1.1\r\nHost: portal\r\n");
        }
    }
    // A ninth connection from a full address is closed at once, without
    // reading anything.
    TRawClient ninth(port_, "127.0.0.3");
    EXPECT_TRUE(ninth.ClosedByServer());

    // Meanwhile another client is answered.
    std::string answer = Ask(std::string("GET ") + portal::kClassInfoPath +
                                 "?classes=EPM_TestStage HTTP/1.1\r\nHost: portal\r\n\r\n",
                             "127.0.0.2");
    EXPECT_EQ(StatusOf(answer), 401) << answer.substr(0, 200);

    // Past the head deadline every slow connection is closed unanswered.
    for (auto& client : slow) {
        EXPECT_TRUE(client->ClosedByServer());
    }
}

TEST_F(HttpLimitsTest, PasswordChecksAreBoundedAndCostTheSameForUnknownNames) {
    StopServing();
    Serve(std::chrono::seconds(30));

    // An unknown name is checked against a hash all the same.
    for (const char* name : {"editor", "nobody"}) {
        SCOPED_TRACE(name);
        int before = passwordChecks_;
        std::string answer =
            Ask(std::string("POST ") + portal::kSignInPath + " HTTP/1.1\r\nHost: portal\r\n" +
                BasicHeader(name, "wrong password") + "Content-Length: 0\r\n\r\n");
        EXPECT_EQ(StatusOf(answer), 401);
        EXPECT_EQ(passwordChecks_ - before, 1);
    }

    // Many wrong passwords at once, each from its own address, while the
    // checks are held: a few are checked, a few wait, the rest are told at
    // once that the server is busy.
    constexpr int kTries = 40;
    constexpr int kTaken =
        TSessionService::kConcurrentPasswordChecks + TSessionService::kWaitingPasswordChecks;
    std::vector<int> statuses(kTries);
    std::mutex answeredMutex;
    std::condition_variable answeredChanged;
    int answered = 0;
    HoldPasswordChecks();
    std::vector<std::thread> tries;
    for (int i = 0; i < kTries; ++i) {
        tries.emplace_back([&, i] {
            std::string from = "127.0.1." + std::to_string(i + 1);
            TRawClient client(port_, from.c_str());
            client.Send(std::string("POST ") + portal::kSignInPath +
                        " HTTP/1.1\r\nHost: portal\r\n" + BasicHeader("nobody", "wrong") +
                        "Content-Length: 0\r\n\r\n");
            int status = StatusOf(client.ReadAnswer());
            std::lock_guard lock(answeredMutex);
            statuses[i] = status;
            ++answered;
            answeredChanged.notify_all();
        });
    }
    {
        // Bounded only so that a broken server fails the test instead of
        // hanging it.
        std::unique_lock lock(answeredMutex);
        answeredChanged.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return answered >= kTries - kTaken; });
        EXPECT_EQ(answered, kTries - kTaken) << "answered while the checks were held";
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 503), kTries - kTaken);
    }
    ReleasePasswordChecks();
    for (std::thread& thread : tries) {
        thread.join();
    }
    int busy = static_cast<int>(std::count(statuses.begin(), statuses.end(), 503));
    int refused = static_cast<int>(std::count(statuses.begin(), statuses.end(), 401));
    EXPECT_EQ(busy, kTries - kTaken);
    EXPECT_EQ(refused, kTaken) << "the held and the waiting checks each end in a refusal";
}

TEST_F(HttpLimitsTest, RepeatedWrongPasswordsMakeTheNameWait) {
    auto tryPassword = [&](const char* password) {
        return StatusOf(Ask(std::string("POST ") + portal::kSignInPath +
                            " HTTP/1.1\r\nHost: portal\r\n" + BasicHeader("editor", password) +
                            "Content-Length: 0\r\n\r\n"));
    };
    for (int i = 0; i < TSessionService::kFreeWrongPasswords; ++i) {
        EXPECT_EQ(tryPassword("wrong"), 401);
    }
    EXPECT_EQ(tryPassword("wrong"), 401);
    int checks = passwordChecks_;
    EXPECT_EQ(tryPassword(kPassword), 429) << "even the right password waits";
    EXPECT_EQ(passwordChecks_, checks) << "a waiting name costs no hash";
    clock_.Advance(TSessionService::kFirstWait);
    EXPECT_EQ(tryPassword(kPassword), 200);
    EXPECT_EQ(tryPassword("wrong"), 401) << "the right password cleared the count";
}

TEST_F(HttpLimitsTest, ABrowserSignedInToRecordPagesPaysOneHash) {
    auto page = [&](const std::string& fields) {
        return Ask(std::string("GET ") + portal::kRecordPagesPath +
                   "{00000000-0000-0000-0000-000000000001} HTTP/1.1\r\nHost: portal\r\n" + fields +
                   "\r\n");
    };
    std::string first = page(BasicHeader("editor", kPassword));
    EXPECT_EQ(StatusOf(first), 404) << first.substr(0, 300);
    size_t at = first.find("Set-Cookie: ostrel_session=");
    ASSERT_NE(at, std::string::npos) << first.substr(0, 400);
    std::string cookie = first.substr(at + 12, first.find(';', at) - at - 12);
    EXPECT_NE(first.find("HttpOnly", at), std::string::npos);

    // The browser sends its credentials with every page and the cookie.
    int checks = passwordChecks_;
    for (int i = 0; i < 3; ++i) {
        std::string again = page(BasicHeader("editor", kPassword) + "Cookie: " + cookie + "\r\n");
        EXPECT_EQ(StatusOf(again), 404) << again.substr(0, 300);
    }
    EXPECT_EQ(passwordChecks_, checks);

    // A forged cookie is no session.
    std::string forged = page("Cookie: ostrel_session=" + std::string(64, 'b') + "\r\n");
    EXPECT_EQ(StatusOf(forged), 401);
    EXPECT_NE(forged.find("WWW-Authenticate: Basic"), std::string::npos);
}

} // namespace
} // namespace ostrel
