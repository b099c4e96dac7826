/*
 * Registers the sharing state's reset and dump as one table entry, with three fields repeated
 * beside it for scripts.
 */
#include "shared/net_state.h"

namespace brastel {

void addSharingState(ProcessStateTable& table) {
    table.add("util_Net", NetState::resetState, [](nlohmann::json& into) {
        into["g_netAccCnt"] = NetState::g_netAccCnt;
        into["g_uuid"] = NetState::g_uuid;
        into["DATA_versionChk_server"] = NetState::DATA_versionChk_server;
        into["util_Net"] = NetState::dumpState();
    });
}

} // namespace brastel
