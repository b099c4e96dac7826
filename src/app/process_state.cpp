#include "app/process_state.h"

#include <nlohmann/json.hpp>

#include "app/go_start.h"
#include "core/item_info.h"
#include "editor/go_main.h"
#include "figure/armor_panel.h"
#include "net/net_panels.h"
#include "shared/net_state.h"
#include "shared/util_login_bonus.h"
#include "storage/save_data.h"

namespace brastel {

namespace {

// The title scene's device registration, the app's own holder.
void addDeviceRegistrationState(ProcessStateTable& table) {
    table.add("DeviceRegistration", [] { DeviceRegistration::current() = {}; });
    // A design link waiting for the main scene belongs to this process alone.
    table.add("DesignLink", [] { net::forgetDesignLink(); });
}

} // namespace

const ProcessStateTable& processStateTable() {
    static const ProcessStateTable table = [] {
        ProcessStateTable t;
        addStoreState(t);
        addSharingState(t);
        addLoginBonusState(t);
        addLiveDesignState(t);
        addJewelCounterState(t);
        // After the live design, so the history starts from the default design.
        editor::addEditorState(t);
        addDeviceRegistrationState(t);
        return t;
    }();
    return table;
}

void resetProcessState() { processStateTable().resetAll(); }

nlohmann::json dumpProcessState() { return processStateTable().dumpAll(); }

} // namespace brastel
