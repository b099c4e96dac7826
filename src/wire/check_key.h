// The request check key both ends compute: it proves that a request (or an
// answer) was made by someone who knows the shared key, for one identity and
// one time text.
#pragma once

#include <string>
#include <string_view>

namespace brastel {

// Lowercase hex MD5 of the time text, the device identity and the shared key,
// joined without separators. `sendtime` is used exactly as sent: the check is
// over the text, not over the number it spells.
std::string getNetChkKey(std::string_view sendtime, std::string_view uuid, std::string_view key);

// Exact, case-sensitive comparison that takes the same time wherever the two
// texts first differ, so a wrong key reveals nothing about the right one.
bool sameCheckKey(std::string_view expected, std::string_view received);

} // namespace brastel
