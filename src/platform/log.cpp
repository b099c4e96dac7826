/*
 * Writes lines to stderr: warnings unconditionally, debug text only while one process-wide flag is
 * set.
 */
#include "platform/log.h"

#include <cstdio>

namespace brastel {
namespace {
bool g_debugEnabled = false;
}

void setDebugLogEnabled(bool enabled) { g_debugEnabled = enabled; }
bool debugLogEnabled() { return g_debugEnabled; }

void logDebug(std::string_view text) {
    if (!g_debugEnabled) return;
    // The precision passes the length, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "[debug] %.*s\n", static_cast<int>(text.size()), text.data());
}

void logWarning(std::string_view text) {
    std::fprintf(stderr, "brastel: %.*s\n", static_cast<int>(text.size()), text.data());
}

} // namespace brastel
