// brastel-server: parses the settings, opens the store, serves until SIGINT
// or SIGTERM, then lets open connections finish and exits.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "server/gallery/design_painter.h"
#include "server/migrate_command.h"
#include "server/moderation.h"
#include "server/ready_notify.h"
#include "server/server_app.h"
#include "server/store_factory.h"

using namespace brastel::server;

namespace {

// Every open connection holds a descriptor: take the hard limit, and say so
// when even that is below the connection cap.
void raiseDescriptorLimit(const ServerConfig& config) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // The database, the log and the listening socket need a few more.
    constexpr rlim_t kReserve = 64;
    if (limit.rlim_cur != RLIM_INFINITY && rlim_t(config.maxConnections) + kReserve > limit.rlim_cur) {
        std::fprintf(stderr,
                     "brastel-server: warning: only %llu file descriptors for up to %d connections; "
                     "lower --max-connections or raise the limit (ulimit -n)\n",
                     (unsigned long long)limit.rlim_cur, config.maxConnections);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The gallery's drawing processes: the server starts its own program
    // again in this mode, with a socket on descriptor 3.
    if ((argc == 3 || argc == 4) && std::string_view(argv[1]) == "--draw-worker")
        return runDrawWorker(argv[2], argc == 4 ? argv[3] : "", 3);
    if (argc > 1 && std::string_view(argv[1]) == "moderate") {
        return runModeration(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
    }
    if (argc > 1 && std::string_view(argv[1]) == "migrate") {
        return runMigrate(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
    }
    ServerConfig config;
    std::vector<std::string> args(argv + 1, argv + argc);
    ConfigOutcome outcome = loadConfig(args, processEnvironment(), &config);
    if (outcome.helpShown) {
        std::fputs(outcome.text.c_str(), stdout);
        return 0;
    }
    if (!outcome.ok) {
        std::fprintf(stderr, "brastel-server: %s\n", outcome.text.c_str());
        return 2;
    }

    // The gallery's pictures are drawn by this program started again.
    config.drawProgram = "/proc/self/exe";

    // Block the stop signals before any thread starts, so that every thread
    // inherits the mask and only the waiting thread below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    raiseDescriptorLimit(config);

    if (config.developmentKey) {
        std::fprintf(stderr, "brastel-server: warning: no BRASTEL_CHKKEY or key file; using the development key, "
                             "which is allowed on loopback only\n");
    }

    std::string error;
    auto app = ServerApp::create(config, &error);
    if (!app) {
        std::fprintf(stderr, "brastel-server: %s\n", error.c_str());
        return 1;
    }
    const std::string metrics =
        app->metricsPort() < 0 ? "" : ", metrics on " + config.metricsHost + ":" + std::to_string(app->metricsPort());
    std::fprintf(stderr, "brastel-server: listening on %s:%d%s%s, database %s, key from %s\n", config.listenHost.c_str(),
                 app->port(), config.basePath.c_str(), metrics.c_str(), maskedDb(config.db).c_str(),
                 config.chkKeySource.c_str());
    // After the line that says where it listens, which starters read first.
    if (std::string warning = app->gallery().startWarning(); !warning.empty())
        std::fprintf(stderr, "brastel-server: warning: the gallery shows no pictures: %s\n", warning.c_str());
    notifyReady();

    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "brastel-server: signal %d, stopping\n", signal);
        app->stop();
    });
    bool ok = app->run();
    if (!ok) {
        // Serving ended on its own: wake the waiter so it can be joined.
        pthread_kill(waiter.native_handle(), SIGTERM);
    }
    waiter.join();
    app.reset();
    std::fprintf(stderr, "brastel-server: stopped\n");
    return ok ? 0 : 1;
}
