// The daily login bonus: eight parts granted one a day, the state kept in
// the preference store with a salted check bound to the local store's
// first-start time. The counters are process-wide; the panel that grants and
// counts down is obj_loginBonusPanel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/pref_keys.h"
#include "core/process_state_table.h"

class util_loginBonus {
public:
    static constexpr int32_t BONUSCNT = 8;
    static constexpr int32_t g_bonusTarm = 86400; // seconds between two grants
    // The daily check opens the panel only past a full day; a tap on a
    // locked part grants two seconds earlier (the panel's own threshold).
    static constexpr int32_t kDailyCheckAfter = g_bonusTarm - 1;
    static constexpr int32_t kGrantAfter = g_bonusTarm - 2;

    static constexpr std::string_view KEY_loginBonus_time = brastel::pref_keys::kLoginBonusTime;
    static constexpr std::string_view KEY_loginBonus_cnt = brastel::pref_keys::kLoginBonusCnt;
    static constexpr std::string_view KEY_loginBonus_chk = brastel::pref_keys::kLoginBonusChk;

    static inline int32_t g_loginBonus_time = 0; // local unix time of the last grant; 0 before the first
    static inline int32_t g_loginBonus_cnt = 0;  // bonuses granted, 0 … BONUSCNT
    static inline std::string g_loginBonus_chk;  // the check as read from the preferences

    // Reads the three preferences. A state whose check does not match (or
    // whose count could never have been written) counts as no bonus granted;
    // the preferences stay as they are until the next grant writes them.
    static void loadData();
    // Writes time, count and a fresh check, and saves the preference store.
    // False when the preference file could not be written.
    [[nodiscard]] static bool saveData();

    // The check of a state: MD5 over the decimal sum of time and count, the
    // salt and the local store's first-start time. The text is fixed by the
    // states already stored on users' devices.
    static std::string checkOf(int32_t time, int32_t count, std::string_view salt, int32_t initDataTime);

    // The step (1 … 8) at which a catalogue part is granted; 0 for any part
    // that is not in the bonus sequence.
    static int32_t bonusItemChk(int32_t itemType, int32_t itemID);
    // Item type code and item ID of a step; 0 outside 1 … 8.
    static int32_t getBitemType(int32_t step);
    static int32_t getBitemID(int32_t step);
    // The resource path of a step's picture, "sw/<folder><id>".
    static std::string picturePath(int32_t itemType, int32_t itemID);

    // Seconds since the last grant at `now`; negative when the clock was set
    // back before it.
    static int64_t sinceLastGrant(int64_t now) { return now - int64_t(g_loginBonus_time); }
    // What the main scene's daily check decides.
    static bool dailyBonusDue(int64_t now) {
        return g_loginBonus_cnt < BONUSCNT && sinceLastGrant(now) > kDailyCheckAfter;
    }

    // The values of a fresh process.
    static void resetState() {
        g_loginBonus_time = 0;
        g_loginBonus_cnt = 0;
        g_loginBonus_chk.clear();
    }
    static nlohmann::json dumpState() {
        return {{"g_loginBonus_time", g_loginBonus_time}, {"g_loginBonus_cnt", g_loginBonus_cnt}};
    }
};

namespace brastel {
// The login bonus's place in the process-state table: its counters under
// "util_loginBonus", and the flat names scripts read first beside them.
void addLoginBonusState(ProcessStateTable& table);
} // namespace brastel
