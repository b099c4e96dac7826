/*
 * Builds the requests sent to the sharing server and registers the device with it. `dataRequest`
 * prepares the form shared by listings, likes, reports, download counts and uploads, while
 * `PostUUData` sends the registration and adopts the identity the server issues. Both work on
 * `g_uuid`, which goes into each form and into the check key.
 */
#include "net/util_net.h"

#include <sys/utsname.h>

#include "core/scene.h"
#include "core/settings.h"
#include "net/net_answer.h"
#include "platform/pref_store.h"
#include "platform/util.h"
#include "wire/check_key.h"
#include "wire/protocol.h"

namespace proto = brastel::protocol;

bool util_Net::sharingConfigured() { return !appSettings().DATA_HOSTURL.empty(); }

std::string util_Net::getAddPrm() { return "?t=" + util::GetUnixTimeString(); }

int util_Net::isInit(brastel::PrefStore& prefs) { return prefs.getInt(KEY_isInit, 0); }

std::string util_Net::getUUID(brastel::PrefStore& prefs) { return prefs.getString(KEY_UUID, ""); }

// The key depends on the time, the identity and the configured key together, so it has to be made
// anew for each request.
std::string util_Net::getNetChkKey(std::string_view timeString) {
    return brastel::getNetChkKey(timeString, g_uuid, appSettings().DATA_CHKKEY);
}

brastel::HttpRequest util_Net::dataRequest(std::string_view script, const brastel::Form& fields) {
    brastel::HttpRequest r;
    r.url = appSettings().DATA_HOSTURL + std::string(script) + getAddPrm();
    r.timeoutSeconds = kTimeoutSeconds;
    // Read once and used for both the check key and the send time. Two readings could fall on
    // either side of a tick, and the key would then not match the time sent with it.
    const std::string t = util::GetUnixTimeString();
    // Room for the three common fields, which come before the caller's own.
    r.form.reserve(fields.size() + 3);
    r.form.push_back({std::string(proto::kUuid), g_uuid});
    r.form.push_back({std::string(proto::kChkKey), getNetChkKey(t)});
    r.form.push_back({std::string(proto::kSendtime), t});
    r.form.insert(r.form.end(), fields.begin(), fields.end());
    return r;
}

// Gives system name and release separated by a space, or "unknown" when `uname` fails.
std::string util_Net::osInfo() {
    utsname u{};
    if (uname(&u) != 0) return "unknown";
    return std::string(u.sysname) + " " + u.release;
}

// The form is built here rather than by `dataRequest`, as it carries no check key and `g_uuid` may
// still be empty. `context` is held by reference across the wait and must outlive it.
brastel::ui::Task util_Net::PostUUData(brastel::SceneContext& context, std::function<void(int64_t, int32_t)> callback) {
    brastel::HttpRequest request;
    request.url = appSettings().DATA_HOSTURL + std::string(proto::kInitScript) + getAddPrm();
    request.timeoutSeconds = kTimeoutSeconds;
    request.form = {{std::string(proto::kUuid), g_uuid},
                    {std::string(proto::kOsInfo), osInfo()},
                    {std::string(proto::kSendtime), util::GetUnixTimeString()},
                    {std::string(proto::kOs), std::string(OS)}};
    brastel::HttpResponse response = co_await context.http->post(std::move(request));

    brastel::net::RegistrationAnswer a = brastel::net::readRegistrationAnswer(response);
    if (a.arrived) g_registrationAnswered = true;
    // Taken whatever the result code is; a value the answer lacks leaves the earlier one in place.
    if (a.versionChk) DATA_versionChk_server = *a.versionChk;
    if (a.accountID) g_accountID = *a.accountID;
    int64_t status = a.result.retStatus;
    int32_t code = a.result.retCode;

    // The identity is issued once: adopted only from a clean answer, only
    // while the device has none, and never replaced later.
    brastel::PrefStore& prefs = context.prefs();
    bool storeFailed = false;
    if (code == 0 && !a.uuid.empty() && g_uuid.empty()) {
        util::showAppXLog("dddddd " + std::to_string(a.isInitApp) + " " + std::to_string(isInit(prefs)));
        if (a.isInitApp == 1 && isInit(prefs) == 0) {
            g_uuid = a.uuid;
            prefs.setString(KEY_UUID, g_uuid);
            prefs.setInt(KEY_isInit, 1);
            if (!prefs.save()) {
                code = DATA_ERROR_APP;
                storeFailed = true;
            }
        }
    }
    // A device that already has an identity may start even when this request failed, though the
    // callback still gets the failing code. Without an identity the result is an error, even if
    // the server answered 0.
    if (!storeFailed) {
        if (!g_uuid.empty())
            g_isStart = 1;
        else
            code = DATA_ERROR_APP;
    }
    // Keeps the pair consistent: a nonzero code always reaches the callback with the error status.
    if (code != 0) status = DATA_SVSTATUS_ERROR;
    callback(status, code);
}
