// Every key the app keeps in the preference store, with its type and the
// value read when the key is absent. Each layer reads its keys from here or
// from the constants of the class that owns them; the names are fixed by the
// stores already on users' devices and must never change.
#pragma once

#include <cstdint>
#include <string_view>

namespace brastel::pref_keys {

enum class Kind { Int, String };

struct Key {
    std::string_view name;
    Kind kind;
    int32_t intDefault; // for Int keys; String keys default to empty
};

inline constexpr std::string_view kSoundOn = "strKey_SoundON";          // 1 on (default), 0 off
inline constexpr std::string_view kTtrEnd = "strKeyTtrEnd";             // tutorial flag 0 / 1 / 2
inline constexpr std::string_view kCautionShow = "var_01_CautionShow";  // browser-open count
inline constexpr std::string_view kPreViewCnt = "strKey_PreViewCnt";    // returns from preview, up to 8
inline constexpr std::string_view kInitFile = "strKeyInitFile";         // 1 once the save files exist
inline constexpr std::string_view kInitDataTime = "strKeyInitDataTime"; // first start of the local store
inline constexpr std::string_view kInitNet = "strInitNet";              // 1 once the device has an identity
inline constexpr std::string_view kUUID = "var_01_UUID";                // the device identity
inline constexpr std::string_view kUploadTime = "var_01_UploadTime";    // last upload attempt's end
inline constexpr std::string_view kLoginBonusTime = "strKeyloginBonus_time";
inline constexpr std::string_view kLoginBonusCnt = "strKeyloginBonus_cnt";
inline constexpr std::string_view kLoginBonusChk = "strKeyloginBonus_chk";
// The colour pickers' recent colours, most recent first: "#RRGGBB,#RRGGBB,…".
inline constexpr std::string_view kRecentColors = "recentColors";
// The folder of the last file a design action used (export, import, back up,
// restore); the path card and the file dialog start there.
inline constexpr std::string_view kLastFileFolder = "lastFileFolder";
// The language chosen on the title screen ("ja", …); empty follows the system.
inline constexpr std::string_view kLanguage = "language";

inline constexpr Key kAll[] = {
    {kSoundOn, Kind::Int, 1},       {kTtrEnd, Kind::Int, 0},         {kCautionShow, Kind::Int, 0},
    {kPreViewCnt, Kind::Int, 0},    {kInitFile, Kind::Int, 0},       {kInitDataTime, Kind::Int, 0},
    {kInitNet, Kind::Int, 0},       {kUUID, Kind::String, 0},        {kUploadTime, Kind::Int, 0},
    {kLoginBonusTime, Kind::Int, 0}, {kLoginBonusCnt, Kind::Int, 0}, {kLoginBonusChk, Kind::String, 0},
    {kRecentColors, Kind::String, 0}, {kLastFileFolder, Kind::String, 0}, {kLanguage, Kind::String, 0},
};

// The table entry for `name`, or nullptr for a key the app does not use.
constexpr const Key* find(std::string_view name) {
    for (const Key& k : kAll)
        if (k.name == name) return &k;
    return nullptr;
}

} // namespace brastel::pref_keys
