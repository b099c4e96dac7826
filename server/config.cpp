/*
 * Turns defaults, a settings file, environment variables and command-line flags into one
 * ServerConfig. A single table of settings drives it all: a row's name yields the file name, the
 * variable and the flag, its setter checks and stores a value, and its show function prints the
 * default for the help. loadConfig runs the sources in rising priority over the same config
 * object, so a later source simply overwrites an earlier one. The shared key is chosen last,
 * because the choice depends on the final key file and listening host. After a failure the config
 * may be partly filled.
 */
#include "server/config.h"

#include "server/store_factory.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <type_traits>

#include "server/store_factory.h"
#include "wire/defaults.h"

namespace brastel::server {

namespace {

// Accepts the text only as a whole: from_chars skips no blanks and takes no plus sign, and "80x"
// fails because parsing stops at the x. Empty text and numbers too large for T come back as an
// error code. The output is left untouched on failure.
template <typename T> bool parseNumber(const std::string& text, T min, T max, T* out) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return false;
    *out = value;
    return true;
}

// Splits at the last colon, so a bracketed IPv6 host keeps its own colons: "[::1]:8088" gives
// "[::1]" and 8088. An empty host is refused.
bool parseHostPort(const std::string& text, std::string* host, int* port) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    // The port is checked before the host is stored, so a bad port leaves both outputs as they
    // were.
    if (!parseNumber(text.substr(colon + 1), 0, 65535, port)) return false;
    *host = text.substr(0, colon);
    return true;
}

bool parseListen(ServerConfig* c, const std::string& text) {
    return parseHostPort(text, &c->listenHost, &c->listenPort);
}

// "off" is stored as port -1. No address can produce that value, since parseHostPort accepts ports
// from 0 up, so a negative port is an unambiguous mark.
bool parseMetricsListen(ServerConfig* c, const std::string& text) {
    if (text == "off") {
        c->metricsHost.clear();
        c->metricsPort = -1;
        return true;
    }
    return parseHostPort(text, &c->metricsHost, &c->metricsPort);
}

// One row of the settings table. The same row serves the file, the environment, the flags and the
// help text, so a setting added there works in all four.
struct Setting {
    const char* name; // file name; BRASTEL_<name>; --lower-case-with-dashes
    const char* help;
    // Returns false to refuse a value; the caller then builds the error message, naming the source
    // the value came from.
    std::function<bool(ServerConfig*, const std::string&)> set;
    std::function<std::string(const ServerConfig&)> show;
};

// A whole number held in `field`, accepted from `min` to `max`.
template <typename T>
Setting numberSetting(const char* name, const char* help, T ServerConfig::*field, std::type_identity_t<T> min,
                      std::type_identity_t<T> max) {
    // The lambdas copy the member pointer and the bounds, so they stay valid after this call. T is
    // deduced from the field alone; that lets plain int bounds be given for an int64_t field such
    // as maxBody.
    return {name, help, [=](ServerConfig* c, const std::string& v) { return parseNumber(v, min, max, &(c->*field)); },
            [=](const ServerConfig& c) { return std::to_string(c.*field); }};
}

// A text held in `field` that must not be empty.
Setting textSetting(const char* name, const char* help, std::string ServerConfig::*field) {
    // The comma expression stores the value and then yields true. Empty text stops at the &&
    // before the assignment, so the earlier value stays.
    return {name, help, [=](ServerConfig* c, const std::string& v) { return !v.empty() && (c->*field = v, true); },
            [=](const ServerConfig& c) { return c.*field; }};
}

} // namespace

// The fallback is applied at each call and not written back, so config.assets stays empty when
// nobody set it. Code that needs the folder should ask here rather than read the field.
std::string assetFolder(const ServerConfig& config) {
    return config.assets.empty() ? std::string(BRASTEL_SERVER_ASSETS) : config.assets;
}

namespace {

// Built on the first call and kept for the life of the process, which is why findSetting may hand
// out pointers into it. Row order is the order of the help text and of reading the environment.
// Names are in upper case with underscores, as flagOf expects.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> kSettings = {
        {"LISTEN", "address and port to listen on (port 0 picks a free one)", parseListen,
         [](const ServerConfig& c) { return c.listenHost + ":" + std::to_string(c.listenPort); }},
        {"METRICS_LISTEN", "address and port of GET /metrics (Prometheus text), apart from the scripts; off for none",
         parseMetricsListen,
         [](const ServerConfig& c) {
             return c.metricsPort < 0 ? std::string("off") : c.metricsHost + ":" + std::to_string(c.metricsPort);
         }},
        {"DB", "SQLite database file (created when missing), or a postgresql:// URI (password from PGPASSWORD or PGPASSFILE)",
         [](ServerConfig* c, const std::string& v) { return !v.empty() && (c->db = v, true); },
         [](const ServerConfig& c) { return maskedDb(c.db); }},
        numberSetting("DB_POOL", "PostgreSQL connections this server keeps open", &ServerConfig::dbPool, 1, 1024),
        {"DB_CONNECT_TIMEOUT", "seconds to establish a PostgreSQL connection (at least 2)",
         [](ServerConfig* c, const std::string& v) { return parseNumber(v, 2, 600, &c->dbTimeouts.connectSeconds); },
         [](const ServerConfig& c) { return std::to_string(c.dbTimeouts.connectSeconds); }},
        {"DB_STATEMENT_TIMEOUT",
         "milliseconds one PostgreSQL statement may take; the server waits a little more for its answer, then "
         "refuses the request (20109). On SQLite, how long a request may wait on the database file before it is "
         "refused (20109)",
         [](ServerConfig* c, const std::string& v) { return parseNumber(v, 100, 600000, &c->dbTimeouts.statementMs); },
         [](const ServerConfig& c) { return std::to_string(c.dbTimeouts.statementMs); }},
        {"STALENESS_BOUND",
         "milliseconds a change made through another server on the same PostgreSQL database may take to show here; "
         "a burst of such changes costs one reading of each kept page per bound",
         [](ServerConfig* c, const std::string& v) { return parseNumber(v, 0, 60000, &c->dbTimeouts.changesWithinMs); },
         [](const ServerConfig& c) { return std::to_string(c.dbTimeouts.changesWithinMs); }},
        {"DB_POOL_WAIT", "milliseconds a request waits for a free PostgreSQL connection before it is refused (20109)",
         [](ServerConfig* c, const std::string& v) { return parseNumber(v, 1, 600000, &c->dbTimeouts.poolWaitMs); },
         [](const ServerConfig& c) { return std::to_string(c.dbTimeouts.poolWaitMs); }},
        {"BASE_PATH", "path the six scripts live under; starts and ends with /",
         [](ServerConfig* c, const std::string& v) {
             // The size test must come first, as front() and back() need a non-empty string. A
             // lone "/" passes, being both the first and the last character.
             return v.size() >= 1 && v.front() == '/' && v.back() == '/' && (c->basePath = v, true);
         },
         [](const ServerConfig& c) { return c.basePath; }},
        textSetting("VERSION_TAG", "version tag reported to the app (\"versionChk\")", &ServerConfig::versionTag),
        numberSetting("IO_THREADS", "threads that read requests and write answers; 0 for one per usable core",
                      &ServerConfig::ioThreads, 0, 1024),
        numberSetting("THREADS", "threads that run the changes waiting on a commit, apart from the I/O threads",
                      &ServerConfig::threads, 1, 4096),
        numberSetting("MAX_CONNECTIONS", "open connections at most; one more is answered 503 and closed",
                      &ServerConfig::maxConnections, 1, 1 << 20),
        numberSetting("MAX_BODY", "largest request body in bytes, chunked or not; larger ones are refused (413)",
                      &ServerConfig::maxBody, 1024, int64_t(1) << 30),
        numberSetting("READ_TIMEOUT", "seconds a whole request (headers and body) may take from its first byte",
                      &ServerConfig::readTimeout, 1, 3600),
        numberSetting("WRITE_TIMEOUT", "seconds to wait while sending an answer", &ServerConfig::writeTimeout, 1, 3600),
        numberSetting("KEEPALIVE_TIMEOUT", "seconds an idle keep-alive connection stays open",
                      &ServerConfig::keepAliveTimeout, 1, 3600),
        numberSetting("KEEPALIVE_MAX", "requests served on one connection before it is closed",
                      &ServerConfig::keepAliveMax, 1, 1 << 30),
        numberSetting("CONNECTION_LIFETIME", "seconds one connection may stay open; it closes after the answer due",
                      &ServerConfig::connectionLifetime, 1, 86400),
        numberSetting("PAGE_CACHE",
                      "listing pages kept in memory between changes; 0 when several server processes write one SQLite file",
                      &ServerConfig::pageCache, 0, 1 << 24),
        numberSetting("DESIGN_CACHE",
                      "designs whose listing text is kept in memory, page cache or not (a design never changes after "
                      "its upload); 0: none",
                      &ServerConfig::designCache, 0, 1 << 24),
        numberSetting("REPORT_THRESHOLD", "distinct devices whose reports take a design out of every listing",
                      &ServerConfig::reportThreshold, 1, 1 << 20),
        numberSetting("REPORT_ADDRESSES",
                      "distinct client addresses the reporting devices must have registered from before a design is hidden",
                      &ServerConfig::reportAddresses, 1, 1 << 20),
        numberSetting("UPLOAD_INTERVAL", "seconds a device waits between two uploads",
                      &ServerConfig::uploadInterval, 0, int64_t(1) << 40),
        numberSetting("REGISTRATIONS_PER_HOUR", "new devices one client address may register per hour; 0: no limit",
                      &ServerConfig::registrationsPerHour, 0, 1 << 30),
        numberSetting("UPLOADS_PER_MINUTE", "uploads from one client address per minute; 0: no limit",
                      &ServerConfig::uploadsPerMinute, 0, 1 << 30),
        numberSetting("LIKES_PER_MINUTE", "likes from one client address per minute; 0: no limit",
                      &ServerConfig::likesPerMinute, 0, 1 << 30),
        numberSetting("REPORTS_PER_MINUTE", "reports from one client address per minute; 0: no limit",
                      &ServerConfig::reportsPerMinute, 0, 1 << 30),
        {"TRUSTED_PROXY",
         "CIDR ranges (comma-separated) of proxies whose X-Forwarded-For or Forwarded header names the client; "
         "none: every peer is the client",
         [](ServerConfig* c, const std::string& v) {
             // The parser's own reason is dropped; the caller reports the whole value as bad
             // instead.
             std::string ignored;
             auto proxies = TrustedProxies::parse(v, &ignored);
             // The ranges are replaced only when the whole text parsed, so a refused value leaves
             // the earlier ones in place.
             return proxies && (c->trustedProxies = std::move(*proxies), true);
         },
         [](const ServerConfig& c) { return c.trustedProxies.empty() ? std::string("(none)") : c.trustedProxies.text(); }},
        textSetting("ACCESS_LOG", "access log: a file to append to, - for stderr, off for none",
                    &ServerConfig::accessLog),
        {"ACCESS_LOG_FORMAT", "access log lines: text, or json (one object a line)",
         [](ServerConfig* c, const std::string& v) {
             // An unrecognised name yields an empty result, which refuses the setting and keeps
             // the current format.
             auto format = accessLogFormatNamed(v);
             return format && (c->accessLogFormat = *format, true);
         },
         [](const ServerConfig& c) { return std::string(c.accessLogFormat == AccessLogFormat::Json ? "json" : "text"); }},
        {"ASSETS", "folder of the artwork the gallery's pictures are drawn with (the app's own)",
         [](ServerConfig* c, const std::string& v) { return !v.empty() && (c->assets = v, true); },
         [](const ServerConfig& c) { return assetFolder(c); }},
        {"IMAGE_CACHE", "folder the gallery keeps its drawn pictures in (made when missing); empty: memory only",
         [](ServerConfig* c, const std::string& v) { return (c->imageCache = v, true); },
         [](const ServerConfig& c) { return c.imageCache.empty() ? std::string("(memory only)") : c.imageCache; }},
        numberSetting("IMAGE_MEMORY_MB", "megabytes of drawn pictures kept in memory", &ServerConfig::imageMemoryMb, 1,
                      1 << 20),
        numberSetting("IMAGE_DISK_MB", "megabytes of drawn pictures kept in the image folder; the oldest go first",
                      &ServerConfig::imageDiskMb, 1, 1 << 30),
        numberSetting("DRAW_WORKERS",
                      "processes drawing the gallery's pictures at once, one design each; 0 for half the usable cores, "
                      "at least one",
                      &ServerConfig::drawWorkers, 0, 256),
        {"PUBLIC_URL",
         "scheme and host the gallery's shared links start with, such as https://brastel.example.org; empty: "
         "http:// and the listening address",
         [](ServerConfig* c, const std::string& v) {
             // rfind with start position 0 can match only at the beginning, so this is a prefix
             // test that does not search the rest of the text.
             const bool web = v.empty() || v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
             if (!web || v.find_first_of(" \"<>'") != std::string::npos) return false;
             // Trailing slashes are removed after storing, so a path that begins with "/" can
             // follow without doubling it.
             c->publicUrl = v;
             while (!c->publicUrl.empty() && c->publicUrl.back() == '/') c->publicUrl.pop_back();
             return true;
         },
         [](const ServerConfig& c) { return c.publicUrl.empty() ? std::string("(the listening address)") : c.publicUrl; }},
        {"CHKKEY_FILE",
         "file holding the shared request key (else BRASTEL_CHKKEY; the built-in development key on loopback only)",
         [](ServerConfig* c, const std::string& v) { return (c->chkKeyFile = v, true); },
         [](const ServerConfig& c) { return c.chkKeyFile.empty() ? std::string("(none)") : c.chkKeyFile; }},
    };
    return kSettings;
}

// Gives the command-line form of a table name: DB_POOL becomes --db-pool.
std::string flagOf(const char* name) {
    std::string flag = "--";
    for (const char* p = name; *p; ++p) flag.push_back(*p == '_' ? '-' : char(std::tolower(*p)));
    return flag;
}

// Strips blanks at both ends and keeps those inside: for "  a b " b is 2 and e is 4, giving three
// characters, "a b". The "\r" in the set lets files with Windows line ends work. For empty or
// blank text both searches return npos, so b is tested before e is used.
std::string trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

// The match is exact, including case, so "db_pool" in a settings file is unknown. Returns null
// when no row has the name.
const Setting* findSetting(const std::string& name) {
    for (const Setting& s : settings()) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// Applies the file line by line straight into the config and stops at the first bad line. Lines
// before it have already taken effect by then, so the caller must give up on false. A name given
// twice takes its last value.
bool applyFile(const std::string& path, ServerConfig* config, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the settings file " + path;
        return false;
    }
    std::string line;
    // The count advances on blank and comment lines too, so the number in a message is the one an
    // editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // A "#" starts a comment anywhere on the line, also inside a value, so a value in this
        // file cannot contain one. Without a "#", find returns npos and substr keeps the whole
        // line.
        std::string text = trim(line.substr(0, line.find('#')));
        if (text.empty()) continue;
        // The first "=" separates name from value; further ones belong to the value, as in a
        // database URI with parameters.
        size_t eq = text.find('=');
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            *error = where + "expected NAME = value";
            return false;
        }
        std::string name = trim(text.substr(0, eq)), value = trim(text.substr(eq + 1));
        // The table has no CHKKEY row, so the name would be refused below anyway. Testing it here
        // gives a message that says where the key belongs, without repeating the value.
        if (name == "CHKKEY") {
            *error = where + "the shared key is not read from the settings file; use CHKKEY_FILE or BRASTEL_CHKKEY";
            return false;
        }
        const Setting* s = findSetting(name);
        if (!s) {
            *error = where + "unknown setting " + name;
            return false;
        }
        // An empty value reaches the setter as well: IMAGE_CACHE accepts it as memory only, while
        // a number refuses it.
        if (!s->set(config, value)) {
            *error = where + "bad value for " + name + ": " + value;
            return false;
        }
    }
    return true;
}

std::string helpText() {
    // The defaults shown come from a fresh config, so the help reads the same whatever the file or
    // the environment sets.
    ServerConfig defaults;
    std::ostringstream out;
    out << "brastel-server: the Brastel sharing server\n\n"
           "Usage: brastel-server [--config FILE] [--name value ...]\n"
           "       brastel-server moderate list|restore N|remove N --db PATH|URI\n"
           "       brastel-server migrate --from FILE --to postgresql://URI\n\n"
           "Each setting is taken from its default, then the settings file (NAME = value),\n"
           "then the environment variable BRASTEL_<NAME>, then its flag.\n\n";
    for (const Setting& s : settings()) {
        out << "  " << flagOf(s.name) << " VALUE  (BRASTEL_" << s.name << ")\n      " << s.help
            << "; default: " << s.show(defaults) << "\n";
    }
    out << "  --config FILE  (BRASTEL_CONFIG)\n      settings file\n"
           "\nThe shared request key (16 letters and digits) is read from BRASTEL_CHKKEY or from\n"
           "the file named by CHKKEY_FILE; it is never a flag and never logged. Without either,\n"
           "the server starts only when it listens on loopback, with the development key\n"
           "that the app also uses.\n";
    return out.str();
}

} // namespace

// Compares text and address bits without any name lookup, so a host name other than "localhost"
// counts as reachable from outside. This decides whether the development key may be used.
bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

bool isValidChkKey(const std::string& key) {
    if (key.size() != 16) return false;
    for (char c : key) {
        // The cast matters: a negative char passed to isalnum is undefined behaviour.
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Keeps an unset variable (no value) apart from one set to empty text, a difference loadConfig
// relies on. The text is copied because the storage getenv points to may change with the
// environment.
EnvLookup processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

// Runs in a fixed order: help and file name, settings file, environment, flags, then the key. A
// new step that reads a setting belongs after the flags, since until then the value may still
// change.
ConfigOutcome loadConfig(const std::vector<std::string>& args, const EnvLookup& env, ServerConfig* config) {
    ConfigOutcome outcome;
    auto fail = [&](std::string message) {
        outcome.ok = false;
        outcome.text = std::move(message);
        return outcome;
    };

    // Pass 1: --help and --config, which decide what the other passes read.
    std::optional<std::string> file = env("BRASTEL_CONFIG");
    // Help returns before the settings file is opened, so a broken file does not block it. This
    // pass does not know which arguments are values, so "--help" standing after another flag also
    // shows the help.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            outcome.helpShown = true;
            outcome.text = helpText();
            return outcome;
        }
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) return fail("--config needs a file");
            // Overrides BRASTEL_CONFIG, and the last --config wins. Advancing i keeps the file
            // name from being examined as an argument itself.
            file = args[++i];
        }
    }
    std::string error;
    // An empty name means no file, so an empty --config argument switches off a file named by the
    // environment.
    if (file && !file->empty() && !applyFile(*file, config, &error)) return fail(error);

    for (const Setting& s : settings()) {
        // A variable that is set but empty still goes to the setter, so an empty BRASTEL_THREADS
        // is an error, not a request for the default.
        if (auto value = env(std::string("BRASTEL_") + s.name)) {
            if (!s.set(config, *value)) return fail(std::string("bad value in BRASTEL_") + s.name + ": " + *value);
        }
    }

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--config") {
            // Steps over the file name; the first pass has already made sure that one follows.
            ++i;
            continue;
        }
        std::string flag = arg, value;
        bool inlineValue = false;
        // Handles the joined form: "--db-pool=8" splits into "--db-pool" and "8". The split is at
        // the first "=", so the value may contain more of them.
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            flag = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        // Tested after the split, so both the joined and the separate form end here, and the
        // message leaves the value out. The comparison is exact, so --chkkey-file passes on to the
        // table.
        if (flag == "--chkkey") {
            return fail("the shared key is never given as a flag (flags show in process lists); "
                        "use BRASTEL_CHKKEY or CHKKEY_FILE");
        }
        const Setting* match = nullptr;
        for (const Setting& s : settings()) {
            if (flag == flagOf(s.name)) match = &s;
        }
        if (!match) return fail("unknown argument " + flag + " (see --help)");
        // The flag inlineValue, not an empty value, decides this, so "--image-cache=" passes empty
        // text instead of taking the next argument.
        if (!inlineValue) {
            if (i + 1 >= args.size()) return fail(flag + " needs a value");
            // The next argument is taken as it stands, even when it begins with dashes.
            value = args[++i];
        }
        if (!match->set(config, value)) return fail("bad value for " + flag + ": " + value);
    }

    // The variable wins over the key file, and unlike the settings above an empty one counts as
    // unset. Its text is not trimmed, so a stray blank fails the length check below.
    if (auto key = env("BRASTEL_CHKKEY"); key && !key->empty()) {
        config->chkKey = *key;
        config->chkKeySource = "BRASTEL_CHKKEY";
    } else if (!config->chkKeyFile.empty()) {
        std::ifstream in(config->chkKeyFile);
        if (!in) return fail("cannot read the key file " + config->chkKeyFile);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Trimming allows for the newline that editors put at the end of a file; with it, 16
        // characters would be counted as 17.
        config->chkKey = trim(text);
        config->chkKeySource = "key file " + config->chkKeyFile;
    } else if (isLoopbackHost(config->listenHost)) {
        // Reached only with neither a variable nor a key file, and judged by the final listening
        // host, whichever source set it.
        config->chkKey = std::string(kDefaultChkKey);
        config->chkKeySource = "the built-in development default";
        config->developmentKey = true;
    } else {
        // The development key is known to every copy of the app's source:
        // on an address others can reach it would let anyone forge requests.
        return fail("no shared key: set BRASTEL_CHKKEY or CHKKEY_FILE (the development key is used only when "
                    "listening on loopback, and " +
                    config->listenHost + " is not)");
    }
    // Keys from all three sources pass through this one check. The message names the source and
    // not the key, to keep the key out of logs.
    if (!isValidChkKey(config->chkKey)) {
        return fail("the shared key from " + config->chkKeySource + " is not 16 ASCII letters and digits");
    }
    return outcome;
}

} // namespace brastel::server
