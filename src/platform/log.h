// Logging. The debug log (`util.showAppXLog`) is silent unless enabled, as in
// the released app; warnings go to stderr. Never pass a secret to either.
#pragma once

#include <string_view>

namespace brastel {

void setDebugLogEnabled(bool enabled);
bool debugLogEnabled();
void logDebug(std::string_view text);
void logWarning(std::string_view text);

} // namespace brastel
