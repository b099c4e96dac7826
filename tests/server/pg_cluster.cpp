#include "pg_cluster.h"
#include "free_port.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <libpq-fe.h>

namespace brastel::server::test {

namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";

// Registered once per binary, before main runs the tests.
[[maybe_unused]] ::testing::Environment* const g_registered =
    ::testing::AddGlobalTestEnvironment(&PgCluster::instance());

} // namespace

PgCluster& PgCluster::instance() {
    // Owned by GoogleTest once registered; never deleted here.
    static PgCluster* cluster = new PgCluster();
    return *cluster;
}

bool PgCluster::installed() { return std::filesystem::exists(std::string(kBin) + "initdb"); }

bool PgCluster::runAsOwner(const std::string& command) {
    std::string line = m_asNobody ? "runuser -u nobody -- " + command : command;
    return std::system((line + " >>" + m_dir + "/setup.log 2>&1").c_str()) == 0;
}

void PgCluster::SetUp() {
    if (!installed()) return;
    char pattern[] = "/tmp/brastel-pg-XXXXXX";
    if (!::mkdtemp(pattern)) {
        m_why = "cannot make a temporary folder";
        return;
    }
    m_dir = pattern;
    m_asNobody = ::geteuid() == 0;
    if (m_asNobody) {
        passwd* nobody = ::getpwnam("nobody");
        if (!nobody || ::chown(m_dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            m_why = "running as root, and cannot hand " + m_dir + " to nobody";
            return;
        }
    }
    m_port = freePort();
    const std::string data = m_dir + "/data";
    if (!runAsOwner(std::string(kBin) + "initdb -D " + data +
                    " -U test --auth=trust --no-sync -E UTF8 --locale=C.UTF-8")) {
        m_why = "initdb failed; see " + m_dir + "/setup.log";
        return;
    }
    if (!runAsOwner(std::string(kBin) + "pg_ctl -D " + data + " -l " + m_dir + "/server.log -w -o \"-c " +
                    "listen_addresses='' -k " + m_dir + " -c fsync=off -c synchronous_commit=off -c max_connections=400 -p " +
                    std::to_string(m_port) + "\" start")) {
        m_why = "the cluster did not start; see " + m_dir + "/server.log";
        return;
    }
    m_running = true;
}

void PgCluster::TearDown() {
    if (m_dir.empty()) return;
    if (m_running) runAsOwner(std::string(kBin) + "pg_ctl -D " + m_dir + "/data -m immediate -w stop");
    m_running = false;
    std::filesystem::remove_all(m_dir);
}

std::vector<int> PgCluster::processes() const {
    std::vector<int> pids;
    if (!m_running) return pids;
    std::ifstream pidFile(m_dir + "/data/postmaster.pid");
    int postmaster = 0;
    if (!(pidFile >> postmaster) || postmaster <= 0) return pids;
    pids.push_back(postmaster);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The fourth field of /proc/PID/stat is the parent; the second, the
        // command in parentheses, may hold spaces, so read past its ")".
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        int parent = 0;
        if (rest >> state >> parent && parent == postmaster) pids.push_back(std::stoi(name));
    }
    return pids;
}

std::string PgCluster::freshDatabase() {
    const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++m_databases);
    const std::string admin = "host=" + m_dir + " port=" + std::to_string(m_port) + " user=test dbname=postgres";
    PGconn* conn = PQconnectdb(admin.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* made = PQexec(conn, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(made) == PGRES_COMMAND_OK;
        PQclear(made);
    }
    PQfinish(conn);
    if (!ok) ADD_FAILURE() << "cannot create a test database";
    // The socket folder as the URI's host, percent-encoded.
    std::string host;
    for (char c : m_dir) host += c == '/' ? std::string("%2F") : std::string(1, c);
    return "postgresql://test@" + host + ":" + std::to_string(m_port) + "/" + name;
}

} // namespace brastel::server::test
