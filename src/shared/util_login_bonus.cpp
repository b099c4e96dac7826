#include "shared/util_login_bonus.h"

#include <array>

#include "core/settings.h"
#include "platform/services.h"
#include "platform/util.h"
#include "storage/save_data.h"

namespace {

struct BonusStep {
    int32_t itemType;
    int32_t itemID;
};

// Step n is granted when the count becomes n.
constexpr std::array<BonusStep, util_loginBonus::BONUSCNT> kSequence{{
    {1, 12000}, {3, 32001}, {1, 12001}, {4, 42000}, {1, 12002}, {3, 32000}, {4, 42001}, {1, 12003},
}};

const BonusStep* stepAt(int32_t step) {
    if (step < 1 || step > util_loginBonus::BONUSCNT) return nullptr;
    return &kSequence[size_t(step - 1)];
}

} // namespace

std::string util_loginBonus::checkOf(int32_t time, int32_t count, std::string_view salt, int32_t initDataTime) {
    // The sum is taken in 64 bits: a stored pair near the int32 limits must
    // not overflow into a value another pair shares by accident.
    const int64_t sum = int64_t(time) + int64_t(count);
    return util::calcMd5(std::to_string(sum) + std::string(salt) + std::to_string(initDataTime));
}

void util_loginBonus::loadData() {
    brastel::PrefStore* prefs = brastel::services().prefs;
    if (!prefs) return;
    const int32_t time = prefs->getInt(KEY_loginBonus_time, 0);
    const int32_t count = prefs->getInt(KEY_loginBonus_cnt, 0);
    g_loginBonus_chk = prefs->getString(KEY_loginBonus_chk, "");
    const bool matches =
        g_loginBonus_chk == checkOf(time, count, appSettings().LOGINBONUS_HASH, util_SaveData::g_InitDataTime);
    // The app only ever writes counts 1 … 8 and a grant time after 1970; a
    // matching check on anything else is a hand-made pair (the sum hides
    // which of the two was changed), and it would index past the sequence.
    const bool plausible = count >= 1 && count <= BONUSCNT && time > 0;
    if (matches && plausible) {
        g_loginBonus_time = time;
        g_loginBonus_cnt = count;
    } else {
        g_loginBonus_time = 0;
        g_loginBonus_cnt = 0;
    }
}

bool util_loginBonus::saveData() {
    brastel::PrefStore* prefs = brastel::services().prefs;
    if (!prefs) return false;
    g_loginBonus_chk =
        checkOf(g_loginBonus_time, g_loginBonus_cnt, appSettings().LOGINBONUS_HASH, util_SaveData::g_InitDataTime);
    prefs->setInt(KEY_loginBonus_time, g_loginBonus_time);
    prefs->setInt(KEY_loginBonus_cnt, g_loginBonus_cnt);
    prefs->setString(KEY_loginBonus_chk, g_loginBonus_chk);
    return prefs->save();
}

int32_t util_loginBonus::bonusItemChk(int32_t itemType, int32_t itemID) {
    for (size_t i = 0; i < kSequence.size(); ++i)
        if (kSequence[i].itemType == itemType && kSequence[i].itemID == itemID) return int32_t(i + 1);
    return 0;
}

int32_t util_loginBonus::getBitemType(int32_t step) {
    const BonusStep* s = stepAt(step);
    return s ? s->itemType : 0;
}

int32_t util_loginBonus::getBitemID(int32_t step) {
    const BonusStep* s = stepAt(step);
    return s ? s->itemID : 0;
}

std::string util_loginBonus::picturePath(int32_t itemType, int32_t itemID) {
    const char* folder = "";
    switch (itemType) {
    case 1: folder = "bladeSq/"; break;
    case 2: folder = "tubaSq/"; break;
    case 3: folder = "tukaSq/"; break;
    case 4: folder = "kashiraSq/"; break;
    default: break;
    }
    return std::string("sw/") + folder + std::to_string(itemID);
}

void brastel::addLoginBonusState(ProcessStateTable& table) {
    table.add("util_loginBonus", util_loginBonus::resetState, [](nlohmann::json& into) {
        into["g_loginBonus_time"] = util_loginBonus::g_loginBonus_time;
        into["g_loginBonus_cnt"] = util_loginBonus::g_loginBonus_cnt;
        into["util_loginBonus"] = util_loginBonus::dumpState();
    });
}
