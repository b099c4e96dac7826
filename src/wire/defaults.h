// Deployment defaults that both ends must agree on. The app and the server
// take their shared request key from here when no setting overrides it.
#pragma once

#include <string_view>

namespace brastel {

// The shared request key mixed into every check key: 16 ASCII letters and
// digits. A development default; deployments set BRASTEL_CHKKEY / a key file.
inline constexpr std::string_view kDefaultChkKey = "Kp4Vw9Rt2Xz7Lm3Q";

// The version tag the server reports and the app requires.
inline constexpr std::string_view kVersionTag = "var.1";

inline constexpr std::string_view kDefaultBasePath = "/brastel/";

} // namespace brastel
