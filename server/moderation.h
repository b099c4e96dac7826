// brastel-server moderate: the operator's side of the moderation queue.
//
//   brastel-server moderate list --db PATH
//   brastel-server moderate restore N --db PATH
//   brastel-server moderate remove N --db PATH
//
// Safe while the server runs on the same file: the change is one committed
// transaction, and the server's writer notices commits it did not make and
// reads its listings again.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace brastel::server {

// Runs the command given by `args` (the words after "moderate"), printing to
// `out` and `err`. Returns the exit status: 0 done, 1 refused or failed,
// 2 a usage error.
[[nodiscard]] int runModeration(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace brastel::server
