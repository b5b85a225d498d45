// TPortalHttpServer: the portal's HTTP interface (HTTP.md) over the session
// and EPM services. Every answer to an EPM request is a record in XML, also
// when the request is refused: then its Success is false and its Message says
// why, and the HTTP status tells the kind of refusal.
//
// Connections are served by one event-driven thread (libmicrohttpd): a slow
// or idle connection costs a socket, never a worker. Complete requests go to
// a pool of workers, which may block on the database or a password hash.
#pragma once

#include "platform/portal/server/epm_service.h"
#include "platform/portal/server/session_service.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

struct MHD_Connection;
struct MHD_Daemon;

namespace ostrel {

struct THttpLimits {
    // Connections open at once, in total and from one network address;
    // beyond them a new connection is closed at once.
    unsigned MaxConnections = 512;
    unsigned MaxConnectionsPerAddress = 16;
    // A request's head must have arrived whole this long after the
    // connection opened or the previous answer went out; then the connection
    // is closed. Idle connections kept between requests end so, too.
    std::chrono::milliseconds HeadDeadline{15000};
    // A connection on which nothing moves for this long (a body that stops
    // arriving, an answer nobody reads) is closed.
    std::chrono::seconds IdleTimeout{60};
    // Bytes of a request's head (request line and header fields) and the
    // number of header fields.
    size_t MaxHeadBytes = 32 * 1024;
    size_t MaxHeaderFields = 64;
    // Threads that run complete requests.
    size_t Workers = 32;
};

class TPortalHttpServer {
public:
    TPortalHttpServer(TSessionService& sessions, TEpmService& epm, THttpLimits limits = {});
    ~TPortalHttpServer();
    TPortalHttpServer(const TPortalHttpServer&) = delete;
    TPortalHttpServer& operator=(const TPortalHttpServer&) = delete;

    // Binds to host and port (0: any free port); returns the port bound.
    // Throws when the address cannot be bound.
    int Bind(const std::string& host, int port);
    // Serves until Stop; false when serving could not start.
    bool Run();
    // True once Run accepts connections.
    bool IsRunning() const;
    // Safe from any thread; a stop asked for before Run makes Run return at
    // once.
    void Stop();

    struct TRequest;
    struct TResponse;

private:
    class TWorkers;
    class TConnectionWatch;
    struct TExchange;
    friend struct TServerCallbacks;

    // The request's answer, by its method and path.
    void Handle(const TRequest& request, TResponse& response);
    // What a request with a body is refused with before its body is read
    // (unknown operation, no session, a body too large); false to read it.
    bool RefuseBeforeBody(const TRequest& request, TResponse& response);
    // The pages for people (records, board search, yield): render fills the
    // response for a caller with a session (a cookie or a bearer token) or
    // with HTTP basic credentials, which a browser asks the user for and
    // which start a session kept in a cookie. Refusals answer with a short
    // HTML page, or a line of text for a page that is text itself.
    enum class TPageRefusals { Html, Text };
    void ServePage(const TRequest& request, TResponse& response,
                   const std::function<void(const TCaller&)>& render,
                   TPageRefusals refusals = TPageRefusals::Html);

    TSessionService& sessions_;
    TEpmService& epm_;
    THttpLimits limits_;
    int listenSocket_ = -1;
    MHD_Daemon* daemon_ = nullptr;
    std::unique_ptr<TWorkers> workers_;
    std::unique_ptr<TConnectionWatch> watch_;
    mutable std::mutex stateMutex_;
    std::condition_variable stateChanged_;
    bool running_ = false;
    bool stopAsked_ = false;
};

} // namespace ostrel
