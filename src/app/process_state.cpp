#include "app/process_state.h"

#include <nlohmann/json.hpp>

#include "app/go_start.h"
#include "core/item_info.h"
#include "editor/design_history.h"
#include "editor/go_main.h"
#include "shared/util_login_bonus.h"
#include "figure/armor_panel.h"
#include "net/util_net.h"
#include "storage/save_data.h"

namespace brastel {

void resetProcessState() {
    util_SaveData::resetState();
    util_Net::resetState();
    util_loginBonus::resetState();
    util_ItemInfo::resetData();
    go_Main::resetState();
    // After the design's reset, so the history starts from the default design.
    editor::DesignHistory::resetState();
    DeviceRegistration::current() = {};
}

nlohmann::json dumpProcessState() {
    nlohmann::json j = util_ItemInfo::dumpState();
    // The flat names scripts read first, kept beside the grouped ones.
    j["g_TtrEnd"] = util_SaveData::g_TtrEnd;
    j["g_netAccCnt"] = util_Net::g_netAccCnt;
    j["g_uuid"] = util_Net::g_uuid;
    j["DATA_versionChk_server"] = util_Net::DATA_versionChk_server;
    j["g_saveItemInfoArr_count"] = util_SaveData::g_saveItemInfoArr.size();
    j["g_loginBonus_time"] = util_loginBonus::g_loginBonus_time;
    j["g_loginBonus_cnt"] = util_loginBonus::g_loginBonus_cnt;
    j["util_SaveData"] = util_SaveData::dumpState();
    j["util_Net"] = util_Net::dumpState();
    j["m_addItemID"] = obj_armorPanel::m_addItemID; // the jewel counter
    j["util_loginBonus"] = util_loginBonus::dumpState();
    return j;
}

} // namespace brastel
