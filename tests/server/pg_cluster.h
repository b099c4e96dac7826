// A throwaway PostgreSQL cluster for one test binary: made in a temporary
// folder, started on a free port (unix socket only) before the first test
// and stopped after the last. initdb refuses root, so as root the cluster
// belongs to `nobody`. Each test takes a database of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brastel::server::test {

class PgCluster : public ::testing::Environment {
public:
    static PgCluster& instance();
    void SetUp() override;
    void TearDown() override;

    // Whether PostgreSQL is installed at all; tests skip when it is not.
    static bool installed();
    bool running() const { return m_running; }
    const std::string& whyNotRunning() const { return m_why; }
    // A URI naming a new, empty database.
    std::string freshDatabase();
    // The cluster's processes: the postmaster first, then its children
    // (the backends and the background workers); empty when not running.
    std::vector<int> processes() const;

private:
    bool runAsOwner(const std::string& command);
    std::string m_dir;
    int m_port = 0;
    bool m_running = false;
    bool m_asNobody = false;
    std::string m_why;
    int m_databases = 0;
};

// Skips the running test unless the cluster is up; fails it when PostgreSQL
// is installed but the cluster would not start.
#define BRASTEL_REQUIRE_POSTGRES()                                                                        \
    do {                                                                                                  \
        if (!::brastel::server::test::PgCluster::installed())                                             \
            GTEST_SKIP() << "PostgreSQL 15 is not installed (/usr/lib/postgresql/15/bin/initdb missing)"; \
        ASSERT_TRUE(::brastel::server::test::PgCluster::instance().running())                             \
            << ::brastel::server::test::PgCluster::instance().whyNotRunning();                            \
    } while (0)

} // namespace brastel::server::test
