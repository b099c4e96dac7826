// The process-wide state of the sharing service: the device identity, the
// server's version tag, the request counters and the keys they are kept
// under. The sharing layer's util_Net writes it; the main scene reads it to
// decide what its network entries open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/process_state_table.h"
#include "shared/design_links.h"

namespace brastel {

struct NetState {
    static inline std::string g_uuid;
    static inline int32_t g_isStart = 0;
    static inline int32_t g_accountID = 0;
    static inline int32_t g_netAccCnt = 0;
    static inline std::string DATA_versionChk_server;
    // Whether any registration run of this process received an answer. A
    // version tag of "" means "no answer yet" only while this is false; the
    // network entries then register again instead of asking for an update.
    static inline bool g_registrationAnswered = false;

    // The values of a fresh process.
    static void resetState() {
        g_registrationAnswered = false;
        g_uuid.clear();
        g_isStart = 0;
        g_accountID = 0;
        g_netAccCnt = 0;
        DATA_versionChk_server.clear();
        forgetSharedDesigns();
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
                {"g_registrationAnswered", g_registrationAnswered},
                {"lastUploadedInfoNo", lastUploadedNumber()}};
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

// The sharing state's place in the process-state table: its fields under
// "util_Net", and the flat names scripts read first beside them.
void addSharingState(ProcessStateTable& table);

} // namespace brastel
