// The request frame every server request shares and the device
// registration that the title scene runs at start-up. The device identity,
// the server's version tag and the request counters they read and write are
// the process-wide NetState (shared/net_state.h), which the layers that only
// read them see without knowing the sharing layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/http_client.h"
#include "platform/ui/scheduler.h"
#include "shared/net_state.h"
#include "wire/form.h"

namespace brastel {
struct SceneContext;
}

namespace brastel {
class PrefStore;
}

class util_Net : public brastel::NetState {
public:
    // ---- the request frame
    // Every request gives up after this long; the server answers in far less.
    static constexpr double kTimeoutSeconds = 12;
    static constexpr std::string_view OS = "20";

    // False when the settings name no server (DATA_HOSTURL empty): sharing
    // is off, nothing is sent and the device stays without identity.
    static bool sharingConfigured();
    // "?t=" and the current unix time, appended to every script URL.
    static std::string getAddPrm();
    static int isInit(brastel::PrefStore& prefs);
    static std::string getUUID(brastel::PrefStore& prefs);
    // The check key of a time text for this device: MD5 of the text, the
    // identity and the shared key (a setting, never sent or logged).
    static std::string getNetChkKey(std::string_view timeString);
    // A data request: the script's URL, then "uuid", "chkKey" and "sendtime"
    // (one time read for both) and the request's own fields.
    static brastel::HttpRequest dataRequest(std::string_view script, const brastel::Form& fields);
    // The operating system's name and version, sent as "osInfo".
    static std::string osInfo();

    // The device registration: posts "app_init.php", adopts the identity as
    // the protocol allows and calls `callback(retStatus, retCode)` once.
    static brastel::ui::Task PostUUData(brastel::SceneContext& context, std::function<void(int64_t, int32_t)> callback);
};
