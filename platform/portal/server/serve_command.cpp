#include "common/services/console_services.h"
#include "platform/portal/server/http_server.h"
#include "platform/portal/server/server_commands.h"
#include "platform/portal/server/store_opening.h"

#include <csignal>
#include <iostream>
#include <thread>

namespace ostrel {

int ServeCommand(const TServerCommand& command) {
    // SIGINT and SIGTERM are taken by a thread of their own; every other
    // thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<IPortalStore> store =
        OpenPortalStore(command.DatabasePath, TStoreOpening::Existing);
    TSystemClock clock;
    TSessionService sessions(*store, clock, command.SessionLifetime);
    TEpmService epm(*store, clock);
    TPortalHttpServer server(sessions, epm);
    int port = server.Bind(command.ListenHost, command.ListenPort);

    std::thread signalWatcher([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    std::cout << "epm-server: listening on http://" << command.ListenHost << ":" << port
              << std::endl;
    bool served = server.Run();
    // Wake the watcher when serving ended without a signal.
    pthread_kill(signalWatcher.native_handle(), SIGTERM);
    signalWatcher.join();
    return served ? 0 : 1;
}

} // namespace ostrel
