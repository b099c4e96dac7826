// The device identity, the server's version tag and the request counters,
// the request frame every server request shares, and the device
// registration that the title scene runs at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/http_client.h"
#include "platform/ui/scheduler.h"
#include "wire/form.h"

namespace brastel {
struct SceneContext;
}

namespace brastel {
class PrefStore;
}

class util_Net {
public:
    static inline std::string g_uuid;
    static inline int32_t g_isStart = 0;
    static inline int32_t g_accountID = 0;
    static inline int32_t g_netAccCnt = 0;
    static inline std::string DATA_versionChk_server;
    // Whether any registration run of this process received an answer. A
    // version tag of "" means "no answer yet" only while this is false; the
    // network entries then register again instead of asking for an update.
    static inline bool g_registrationAnswered = false;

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

    // The values of a fresh process.
    static void resetState() {
        g_registrationAnswered = false;
        g_uuid.clear();
        g_isStart = 0;
        g_accountID = 0;
        g_netAccCnt = 0;
        DATA_versionChk_server.clear();
    }
    // Every field under its own name. The identity comes from a server: write
    // the dump with the replacing error handler, so a byte that is not UTF-8
    // cannot make it throw.
    static nlohmann::json dumpState() {
        return {{"g_isStart", g_isStart},
                {"g_uuid", g_uuid},
                {"g_accountID", g_accountID},
                {"g_netAccCnt", g_netAccCnt},
                {"DATA_versionChk_server", DATA_versionChk_server},
                {"g_registrationAnswered", g_registrationAnswered}};
    }

    static constexpr std::string_view DATA_versionChk = "var.1";
    static constexpr int64_t DATA_SVSTATUS_SUCCESS = 1;
    static constexpr int64_t DATA_SVSTATUS_ERROR = -1;
    static constexpr int32_t DATA_ERROR_SUCCESS = 0;
    static constexpr int32_t DATA_ERROR_MAINT = 10000;
    static constexpr int32_t DATA_ERROR_DATA = 20000;
    static constexpr int32_t DATA_ERROR_UPDATE = 20001;
    static constexpr int32_t DATA_ERROR_APP = 30000;
    static constexpr int32_t DATA_ERROR_WEBGL = 40000;
    static constexpr std::string_view KEY_UUID = "var_01_UUID";
    static constexpr std::string_view KEY_isInit = "strInitNet";
    static constexpr std::string_view KEY_UploadTime = "var_01_UploadTime";
    static constexpr std::string_view KEY_CautionShow = "var_01_CautionShow";
};
