// The cache library's connection against a hostile server on loopback: an
// endless or over-long answer is refused at the limit without being held, a
// stalled one at the time limit, and a session token that would break a
// header is not taken.
#include "platform/portal/cache/portal_connection.h"
#include "platform/portal/protocol/portal_protocol.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ostrel {
namespace {

// A server that answers the sign-in briefly and everything else as told:
// an endless chunked body, a huge announced length, or a head and then
// silence.
class THostileServer {
public:
    // Endless sends a chunked class-info answer that never ends. HugeLength announces a length far
    // past any limit and then keeps sending. Stalled sends a head and a few body bytes, then
    // waits.
    enum class TMode { Endless, HugeLength, Stalled };

    // The address is value-initialised, so sin_port is 0 and the kernel picks a free loopback
    // port; getsockname reads that port back into port_. The thread is started last, once
    // listening_ and port_ are set.
    explicit THostileServer(TMode mode) : mode_(mode) {
        listening_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listening_, 8);
        socklen_t length = sizeof address;
        getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting the listening socket down makes the blocked accept4 in Serve fail, so the thread
    // returns. This must happen before join, or join would wait forever. The socket is closed only
    // after the thread has stopped using it.
    ~THostileServer() {
        shutdown(listening_, SHUT_RDWR);
        thread_.join();
        close(listening_);
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Bytes of answer bodies the server got out to the socket.
    size_t BodyBytesSent() const { return sent_; }

private:
    // Connections are served one at a time on this thread. A second connection waits in the
    // backlog of 8 until the current one ends.
    void Serve() {
        for (;;) {
            int client = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                return;
            }
            ServeConnection(client);
            close(client);
        }
    }

    // Bytes are gathered until a blank line closes a request head, and only heads are read.
    // Anything after a head stays buffered for the next request. So a client that keeps the
    // connection open after sign-in has its next request answered in this same loop.
    void ServeConnection(int client) {
        std::string head;
        char buffer[4096];
        for (;;) {
            size_t end = head.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string request = head.substr(0, end);
                head.erase(0, end + 4);
                if (!Answer(client, request)) {
                    return;
                }
                continue;
            }
            ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return;
            }
            head.append(buffer, static_cast<size_t>(got));
        }
    }

    // Loops because send may write only part of the bytes. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return rather than a SIGPIPE that would end the test process. That false
    // return is what stops the endless loops below.
    bool Send(int client, std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    // False when the connection is done.
    bool Answer(int client, const std::string& request) {
        // Any head that contains the sign-in path gets a two-byte body, so the connection under
        // test can sign in before the hostile answer comes.
        if (request.find(portal::kSignInPath) != std::string::npos) {
            return Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
        }
        const std::string piece(64 * 1024, 'x');
        switch (mode_) {
        case TMode::Endless: {
            // The chunk size is hexadecimal: f is 15, the length of the opening element text, so
            // the body starts as a well-formed chunk.
            if (!Send(client, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n"
                              "Transfer-Encoding: chunked\r\n\r\nf\r\n<EPM_ClassInfo>")) {
                return false;
            }
            // The leading CRLF ends the previous chunk's data, and 10000 in hexadecimal is 65536,
            // the piece's size. No zero-size last chunk is ever sent, so the body ends only when
            // the client stops reading.
            const std::string chunk = "\r\n10000\r\n" + piece;
            while (Send(client, chunk)) {
                sent_ += piece.size();
            }
            return false;
        }
        case TMode::HugeLength:
            // 100000000000 bytes is far above both limits, so the length alone is enough to refuse
            // the answer. If the client reads on instead, pieces keep coming until it closes.
            if (!Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\n")) {
                return false;
            }
            while (Send(client, piece)) {
                sent_ += piece.size();
            }
            return false;
        case TMode::Stalled: {
            // Only 5 of the 1000 announced body bytes are sent, so the answer can never complete.
            Send(client, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<EPM_");
            // Nothing more until the client gives up.
            char byte = 0;
            // Blocks until the client closes its side, which makes recv return 0, or until it
            // sends more.
            recv(client, &byte, 1, 0);
            return false;
        }
        }
        return false;
    }

    TMode mode_;
    int listening_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Atomic because the serving thread adds to it while the test thread may read it.
    std::atomic<size_t> sent_ = 0;
};

// Counts what it is given, keeps nothing.
class TCountingReceiver : public TBodyReceiver {
public:
    void Expect(size_t) override {}
    // Always accepts, so any stop in a streamed answer must come from the connection's own limits.
    bool Receive(std::string_view piece) override {
        received_ += piece.size();
        return true;
    }
    size_t Received() const { return received_; }

private:
    size_t received_ = 0;
};

// 1 << 20 is 1048576 and 2 << 20 is 2097152. An endless stream of 65536-byte pieces passes the
// attachment limit after 16 pieces and the answer limit after 32.
constexpr size_t kAttachmentLimit = 1 << 20;
constexpr size_t kAnswerLimit = 2 << 20;

const TAnswerLimits kLimits{.MaxAttachmentBytes = kAttachmentLimit,
                            .MaxAnswerBytes = kAnswerLimit,
                            .MaxTime = std::chrono::milliseconds(1500)};

// SetSession then leaves the connection signed in with a 64-character hexadecimal token, the form
// the last test shows is taken.
void SignIn(TPortalConnection& connection, const THostileServer& server) {
    connection.SignIn(server.Address(), "operator", "password");
    connection.SetSession(std::string(64, 'a'), "{S}", "{U}", false);
}

TEST(PortalConnectionTest, AnswersBeyondTheLimitsAreRefusedAtTheLimit) {
    const std::string attachment =
        std::string(portal::kAttachmentsPath) + "{00000000-0000-0000-0000-000000000001}";
    struct TCase {
        const char* Why;
        THostileServer::TMode Mode;
        bool Attachment;
        bool Streamed;
    } const kCases[] = {
        {"endless class info, streamed", THostileServer::TMode::Endless, false, true},
        {"endless answer, kept", THostileServer::TMode::Endless, false, false},
        {"endless attachment", THostileServer::TMode::Endless, true, false},
        {"huge announced attachment", THostileServer::TMode::HugeLength, true, false},
    };
    // Each case gets its own server and connection, so nothing left mid-answer by one case reaches
    // the next.
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.Why);
        THostileServer server(c.Mode);
        // Declared after the server, so it is destroyed first, before the server's destructor
        // joins its thread.
        TPortalConnection connection(kLimits);
        SignIn(connection, server);
        TCountingReceiver receiver;
        try {
            if (c.Attachment) {
                connection.GetAttachment(attachment);
            } else {
                // Only the streamed case hands the receiver over.
                connection.Get(portal::kClassInfoPath, {}, c.Streamed ? &receiver : nullptr);
            }
            ADD_FAILURE() << "an endless answer was taken";
        } catch (const EPortalUnreachable& refused) {
            EXPECT_NE(std::string(refused.what()).find("larger than"), std::string::npos)
                << refused.what();
        }
        // For the streamed case, no more than 2097152 bytes may have reached the caller. For the
        // others, Received() stays 0.
        size_t limit = c.Attachment ? kAttachmentLimit : kAnswerLimit;
        EXPECT_LE(receiver.Received(), limit);
    }
}

// The server sends 5 of 1000 announced bytes and then waits, so only the 1500-millisecond limit
// can end the call.
TEST(PortalConnectionTest, AStalledAnswerEndsAtTheTimeLimit) {
    THostileServer server(THostileServer::TMode::Stalled);
    TPortalConnection connection(kLimits);
    SignIn(connection, server);
    EXPECT_THROW(connection.Get(portal::kClassInfoPath), EPortalUnreachable);
}

TEST(PortalConnectionTest, ASessionTokenThatIsNotHexadecimalIsNotTaken) {
    TPortalConnection connection;
    // Two of the three are 64 characters long: the newline one, and the header one at 16 + 48.
    // Length alone cannot reject those. The 63-character token is one short.
    for (const std::string& token : {std::string(63, 'a') + "\n", std::string(63, 'a'),
                                     "a\r\nX-Injected: 1" + std::string(48, 'a')}) {
        EXPECT_THROW(connection.SetSession(token, "{S}", "{U}", false), EPortalServiceError);
        EXPECT_FALSE(connection.SignedIn());
    }
    // Upper-case hexadecimal digits are taken.
    connection.SetSession(std::string(64, 'F'), "{S}", "{U}", false);
    EXPECT_TRUE(connection.SignedIn());
}

} // namespace
} // namespace ostrel
