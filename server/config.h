// brastel-server's settings. Each has a default, a line NAME = value in the
// settings file (--config FILE), an environment variable BRASTEL_<NAME> and a
// flag --name, applied in that order. The shared request key is the one
// exception: it comes only from BRASTEL_CHKKEY or the file named by
// CHKKEY_FILE, never from a flag (flags show in process lists) and never from
// the settings file, and it is never logged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/access_log.h"
#include "server/pg_connection.h"
#include "server/proxy_address.h"

namespace brastel::server {

struct ServerConfig {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8088;
    std::string db = "brastel-server.sqlite";
    int dbPool = 16; // PostgreSQL connections per server
    PgTimeouts dbTimeouts;
    std::string basePath = "/brastel/";
    std::string versionTag = "var.1";
    int ioThreads = 0; // 0: one per core this process may run on
    int threads = 64;
    int maxConnections = 4096;
    int64_t maxBody = 256 * 1024;
    int readTimeout = 5;
    int writeTimeout = 5;
    int keepAliveTimeout = 2;
    int keepAliveMax = 100000;
    int connectionLifetime = 300;
    int pageCache = 1024;
    int designCache = 4096;
    int reportThreshold = 3;
    // Distinct addresses the reporters must have registered from.
    int reportAddresses = 2;
    int64_t uploadInterval = 3598;
    // Requests per client address (0: no limit): registrations per hour,
    // the others per minute.
    int registrationsPerHour = 30;
    int uploadsPerMinute = 10;
    int likesPerMinute = 60;
    int reportsPerMinute = 10;
    // Peers whose "X-Forwarded-For" or "Forwarded" names the client (the
    // per-address limits and the report rule count by that client).
    TrustedProxies trustedProxies;
    // GET /metrics listens here; port -1: nowhere.
    std::string metricsHost;
    int metricsPort = -1;
    std::string accessLog = "-";
    AccessLogFormat accessLogFormat = AccessLogFormat::Text;
    // The gallery: the artwork its pictures are drawn with, the folder the
    // drawn pictures are kept in ("" for memory only), the bounds of both
    // stores, and the scheme and authority its tags' links start with (""
    // for http:// and the listening address).
    std::string assets;
    std::string imageCache;
    int imageMemoryMb = 64;
    int imageDiskMb = 1024;
    // Processes drawing pictures at once; 0 for half the usable cores, at
    // least one. `drawProgram` is the program they run in its drawing mode
    // ("--draw-worker"), set by brastel-server to itself; empty: pictures
    // are drawn on one thread of this process.
    int drawWorkers = 0;
    std::string drawProgram;
    std::string publicUrl;
    std::string chkKeyFile;

    std::string chkKey;       // secret
    std::string chkKeySource; // where it came from, for the start-up line
    bool developmentKey = false; // the built-in key, allowed on loopback only
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

struct ConfigOutcome {
    bool ok = true;
    bool helpShown = false; // --help: print `text` and exit 0
    std::string text;       // the help text or the error message
};

// Reads the settings from `args` (without the program name), the settings
// file they name and the environment.
ConfigOutcome loadConfig(const std::vector<std::string>& args, const EnvLookup& env, ServerConfig* config);

EnvLookup processEnvironment();

// The artwork folder: the setting, or the one the app's package installs.
std::string assetFolder(const ServerConfig& config);

// Whether `host` can only be reached from this machine.
bool isLoopbackHost(const std::string& host);

// A shared key is 16 ASCII letters and digits.
bool isValidChkKey(const std::string& key);

} // namespace brastel::server
