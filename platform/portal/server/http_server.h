// TPortalHttpServer: the portal's HTTP interface (HTTP.md) over the session
// and EPM services. Every answer to an EPM request is a record in XML, also
// when the request is refused: then its Success is false and its Message says
// why, and the HTTP status tells the kind of refusal.
#pragma once

#include "platform/portal/server/epm_service.h"
#include "platform/portal/server/session_service.h"

#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace ostrel {

class TPortalHttpServer {
public:
    TPortalHttpServer(TSessionService& sessions, TEpmService& epm);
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
    // Safe from any thread; has no effect before Run has started.
    void Stop();

private:
    void AddRoutes();
    // GET /records/<GUID>: the record's HTML page for a session or for HTTP
    // basic credentials, which a browser asks the user for.
    void ServeRecordPage(const httplib::Request& request, httplib::Response& response);

    TSessionService& sessions_;
    TEpmService& epm_;
    std::unique_ptr<httplib::Server> server_;
};

} // namespace ostrel
