// brastel-server migrate --from FILE --to URI: copies an SQLite database into
// an empty PostgreSQL one (every device, design, like, download and report,
// the moderation state and the per-address counts), keeping every number,
// then reads every row back from both and compares them.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace brastel::server {

// Exit status: 0 copied and compared equal, 1 failed (the target is left
// without any of the copy), 2 a usage error.
[[nodiscard]] int runMigrate(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// Bytes as the text of a PostgreSQL bytea value in hex form ("\\x0aff").
std::string hexOf(std::span<const unsigned char> bytes);

} // namespace brastel::server
