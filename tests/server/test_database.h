// Where a test's store lives: an SQLite file in its folder, or, in the
// PostgreSQL build of the same tests, a fresh database of the test cluster.
#pragma once

#include <filesystem>
#include <string>

#ifdef BRASTEL_TEST_POSTGRES
#include "pg_cluster.h"
#endif

namespace brastel::server::test {

#ifdef BRASTEL_TEST_POSTGRES
inline constexpr bool kOnPostgres = true;
inline std::string testDatabase(const std::filesystem::path&) { return PgCluster::instance().freshDatabase(); }
#define BRASTEL_REQUIRE_STORE() BRASTEL_REQUIRE_POSTGRES()
#else
inline constexpr bool kOnPostgres = false;
inline std::string testDatabase(const std::filesystem::path& dir) { return (dir / "db.sqlite").string(); }
#define BRASTEL_REQUIRE_STORE() \
    do {                        \
    } while (0)
#endif

} // namespace brastel::server::test
