/*
 * Builds the fixed part tables once, during static initialisation, and answers lookups and artwork
 * paths from them. Compact identifier ranges are expanded by build(), and the jewel table then
 * gets a second pass for its scales. At run time an item type code selects a table through
 * tableFor(), which find() scans, while getDarStr() maps the same code to the folder word that
 * most path functions use. The three functions that list codes, two switches and one array, have
 * to stay in step. Static initialisers in other source files must not read the tables, since they
 * may still be empty then.
 */
#include "core/item_sort.h"

#include <array>
#include <cassert>
#include <initializer_list>
#include <string_view>

namespace {

// One identifier range of a table with its colour types, one digit per id.
struct Range {
    int32_t first;
    int32_t last;
    // One character per identifier, so a digit can only express colour types 0 to 9.
    std::string_view ctypes; // "" means every entry has colour type 1
};

// Entries come out in the order of the ranges and, within a range, by rising identifier. Callers
// see that order unchanged, so reordering the ranges reorders the table.
std::vector<itemSortStr> build(std::initializer_list<Range> ranges) {
    std::vector<itemSortStr> out;
    for (const Range& r : ranges) {
        // Both ends are inclusive: 10000 to 10010 needs 10010 - 10000 + 1 = 11 digits. The lookup
        // below indexes without a bounds check and relies on this match.
        assert((r.ctypes.empty() || r.ctypes.size() == size_t(r.last - r.first + 1)) &&
               "one colour-type digit per identifier");
        for (int32_t id = r.first; id <= r.last; ++id) {
            // The offset from the start of the range picks the digit: in "12321322332" identifier
            // 10003 has offset 3, the character '2', and so colour type 2.
            int32_t ctype = r.ctypes.empty() ? 1 : r.ctypes[size_t(id - r.first)] - '0';
            // The values follow the field order of itemSortStr: scale 1 and no bonus lock, for
            // every table built here.
            out.push_back({id, ctype, 1.0f, 0});
        }
    }
    return out;
}

// Default jewel scales by inclusive identifier range. Each value is written as
// a float literal, so it is the single-precision float nearest the decimal.
struct ScaleRange {
    int32_t first;
    int32_t last;
    float scale;
};
// The ranges neither overlap nor leave a gap within 100000 to 100092 and 100500 to 100607, so each
// jewel matches exactly one. Being constexpr, the array is ready before the jewel table is built
// from it.
constexpr ScaleRange kJewelScales[] = {
    {100000, 100018, 0.5f}, {100019, 100020, 1.0f}, {100021, 100027, 0.5f}, {100028, 100033, 0.7f},
    {100034, 100036, 0.5f}, {100037, 100037, 0.8f}, {100038, 100041, 1.0f}, {100042, 100051, 0.5f},
    {100052, 100053, 1.0f}, {100054, 100062, 0.5f}, {100063, 100065, 1.0f}, {100066, 100066, 0.6f},
    {100067, 100069, 1.0f}, {100070, 100071, 0.4f}, {100072, 100073, 0.5f}, {100074, 100080, 1.4f},
    {100081, 100083, 0.8f}, {100084, 100084, 1.8f}, {100085, 100085, 0.7f}, {100086, 100086, 1.2f},
    {100087, 100088, 0.5f}, {100089, 100090, 1.2f}, {100091, 100092, 0.8f}, {100500, 100501, 1.1f},
    {100502, 100502, 1.2f}, {100503, 100503, 0.5f}, {100504, 100504, 1.2f}, {100505, 100512, 0.5f},
    {100513, 100513, 1.0f}, {100514, 100516, 0.5f}, {100517, 100518, 1.0f}, {100519, 100520, 1.2f},
    {100521, 100522, 0.8f}, {100523, 100526, 1.2f}, {100527, 100527, 0.8f}, {100528, 100529, 1.4f},
    {100530, 100531, 0.5f}, {100532, 100532, 0.8f}, {100533, 100536, 1.2f}, {100537, 100537, 1.0f},
    {100538, 100539, 1.2f}, {100540, 100541, 1.4f}, {100542, 100545, 1.2f}, {100546, 100547, 1.4f},
    {100548, 100551, 1.2f}, {100552, 100553, 0.5f}, {100554, 100554, 1.4f}, {100555, 100555, 1.0f},
    {100556, 100556, 0.5f}, {100557, 100557, 1.2f}, {100558, 100558, 0.5f}, {100559, 100559, 1.2f},
    {100560, 100561, 0.5f}, {100562, 100563, 1.2f}, {100564, 100565, 0.9f}, {100566, 100567, 0.5f},
    {100568, 100568, 0.9f}, {100569, 100569, 1.0f}, {100570, 100573, 0.8f}, {100574, 100578, 0.5f},
    {100579, 100584, 1.0f}, {100585, 100586, 1.4f}, {100587, 100587, 1.7f}, {100588, 100590, 1.4f},
    {100591, 100591, 1.0f}, {100592, 100592, 0.6f}, {100593, 100597, 1.0f}, {100598, 100598, 1.6f},
    {100599, 100602, 1.0f}, {100603, 100603, 0.7f}, {100604, 100607, 1.6f},
};

std::vector<itemSortStr> buildJewels() {
    // There is no entry 0 here, unlike the armour tables. The two ranges give 93 + 108 = 201
    // entries, the value of ItemSortCnt_jw.
    std::vector<itemSortStr> out = build({{100000, 100092, ""}, {100500, 100607, ""}});
    for (itemSortStr& e : out) {
        for (const ScaleRange& s : kJewelScales) {
            // Identifier 100037 matches only its own range and gets 0.8. A jewel added outside all
            // ranges would keep the 1.0 from build(). The loop runs on after a match, so with
            // overlapping ranges the last would win.
            if (e.itemID >= s.first && e.itemID <= s.last) e.dScale = s.scale;
        }
    }
    return out;
}

} // namespace

// clang-format off
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_body1 =
    build({{0, 0, "1"}, {10000, 10010, "12321322332"}, {11000, 11004, "22313"}});
// The leading {0, 0, "1"} yields the single empty part, which makes find() succeed for identifier
// 0 in this slot.
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_body2 =
    build({{0, 0, "1"}, {20000, 20010, "13222322333"}, {21000, 21005, "332323"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_body3 =
    build({{0, 0, "1"}, {70000, 70005, "212111"}, {71000, 71001, "32"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_head =
    build({{0, 0, "1"}, {80000, 80010, "12232212121"}, {81000, 81007, "21233212"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_shoulder =
    build({{0, 0, "1"}, {30000, 30013, "11212233212112"}, {31000, 31007, "32231211"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_uarm =
    build({{0, 0, "1"}, {40000, 40008, "222211111"}, {41000, 41004, "33112"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_elbow =
    build({{0, 0, "1"}, {50000, 50004, "12111"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_arm =
    build({{0, 0, "1"}, {60000, 60010, "22232323313"}, {61000, 61005, "232112"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_bring =
    build({{0, 0, "1"}, {90000, 90011, "323233322322"}, {91000, 91005, "333323"}});
// From here on the tables have no entry 0, so find() returns nullptr for identifier 0 with their
// codes.
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_Inn1 = build({{200000, 200005, ""}, {201000, 201001, ""}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_Inn2 = build({{210000, 210005, ""}, {211000, 211001, ""}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_hair1 = build({{300000, 300006, ""}, {301000, 301002, ""}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_hair2 = build({{310000, 310005, ""}, {311000, 311002, ""}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_lip = build({{400000, 400002, "221"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_eye = build({{410000, 410003, "4444"}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_eyeB = build({{420000, 420002, ""}});
const std::vector<itemSortStr> util_ItemSort::g_itemSortStrArr_jw = buildJewels();
// clang-format on

std::string util_ItemSort::getDarStr(int code) {
    switch (code) {
    case 1: return "body1";
    case 2: return "body2";
    // Paired codes share one folder, just as they share one table in tableFor().
    case 3: case 4: return "shoulder";
    case 5: case 6: return "uarm";
    case 7: case 8: return "elbow";
    case 9: case 10: return "arm";
    case 11: return "body3";
    case 12: return "head";
    case 13: case 14: return "bring";
    case 100: return "jewel";
    case 200: return "INN1";
    case 201: return "INN2";
    case 202: return "hair1";
    case 203: return "hair2";
    // The folder word differs from the table's name, and mouthPath() spells out the same word, so
    // both must change together.
    case 400: return "mou";
    case 401: return "eye";
    case 402: return "eyeB";
    default: return "";
    }
}

std::span<const itemSortStr> util_ItemSort::tableFor(int code) {
    switch (code) {
    // The vector converts to a view without copying. The tables are const statics, so the view,
    // and pointers into it, stay valid while the program runs.
    case 1: return g_itemSortStrArr_body1;
    case 2: return g_itemSortStrArr_body2;
    case 3: case 4: return g_itemSortStrArr_shoulder;
    case 5: case 6: return g_itemSortStrArr_uarm;
    case 7: case 8: return g_itemSortStrArr_elbow;
    case 9: case 10: return g_itemSortStrArr_arm;
    case 11: return g_itemSortStrArr_body3;
    case 12: return g_itemSortStrArr_head;
    case 13: case 14: return g_itemSortStrArr_bring;
    case 100: return g_itemSortStrArr_jw;
    case 200: return g_itemSortStrArr_Inn1;
    case 201: return g_itemSortStrArr_Inn2;
    case 202: return g_itemSortStrArr_hair1;
    case 203: return g_itemSortStrArr_hair2;
    case 400: return g_itemSortStrArr_lip;
    case 401: return g_itemSortStrArr_eye;
    case 402: return g_itemSortStrArr_eyeB;
    // An empty view lets callers loop without a check, and it is how find() comes to return
    // nullptr for an unknown code.
    default: return {};
    }
}

const itemSortStr* util_ItemSort::find(int code, int32_t itemID) {
    for (const itemSortStr& e : tableFor(code)) {
        if (e.itemID == itemID) return &e;
    }
    return nullptr;
}

std::span<const int> util_ItemSort::codesWithTables() {
    // Static storage keeps the returned span valid after the call. The size is written out, so a
    // code added here needs the count raised too.
    static constexpr std::array<int, 22> kCodes = {1,  2,  3,   4,   5,   6,   7,   8,   9,   10,  11,
                                                   12, 13, 14, 100, 200, 201, 202, 203, 400, 401, 402};
    return kCodes;
}

std::string util_ItemSort::thumbnailPath(int code, int32_t itemID) {
    // Codes from 200 up live under "body/", lower ones under "armor/": code 100 with 100000 gives
    // "armor/jewelSq/100000", code 400 with 400000 gives "body/mouSq/400000". The identifier is
    // not checked against the table.
    return std::string(code >= 200 ? "body/" : "armor/") + getDarStr(code) + "Sq/" + std::to_string(itemID);
}

std::string util_ItemSort::thumbnailLayerPath(int code, int32_t itemID, int layer) {
    return thumbnailPath(code, itemID) + "_" + std::to_string(layer);
}

std::string util_ItemSort::armorPartPath(int code, int32_t itemID, int subImage) {
    // Both codes of a pair give the same path: 3 or 4 with 30002 and sub-image 1 gives
    // "armor/shoulder/30002_1".
    return "armor/" + getDarStr(code) + "/" + std::to_string(itemID) + "_" + std::to_string(subImage);
}

std::string util_ItemSort::jewelPath(int32_t itemID) { return "armor/jewel/" + std::to_string(itemID); }

std::string util_ItemSort::layerPath(int code, int32_t itemID) {
    return "body/" + getDarStr(code) + "/" + std::to_string(itemID);
}

std::string util_ItemSort::mouthPath(int32_t itemID, int subImage) {
    return "body/mou/" + std::to_string(itemID) + "_" + std::to_string(subImage);
}

std::string util_ItemSort::eyePath(int32_t itemID, int subImage) {
    return "body/eye/" + std::to_string(itemID) + "_" + std::to_string(subImage);
}

std::string util_ItemSort::eyebrowPath(int32_t itemID) { return "body/eyeB/" + std::to_string(itemID); }
