/*
 * Holds the design being edited in static arrays indexed by slot code, plus a jewel list, and
 * moves it between three forms: the live statics, a DesignSnapshot and a flat json object. The
 * default tables feed the start of the process, resetData() and the base that snapshotFromState()
 * fills in. dumpState() and snapshotFromState() must agree on every key, so a field added to one
 * belongs in the other too. Reading json does not touch the live design; restore() does that.
 * Nothing here locks.
 */
#include "core/item_info.h"

#include <cassert>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

struct SlotDefault {
    int code;
    float x, y;
};
// Slot positions by type code. Left and right of a pair mirror each other in x, as 3 at -308 and 4
// at 308 with the same y; centre slots sit at x 0.
constexpr SlotDefault kArmorDefaults[] = {
    {1, 0, 152},       {2, 0, -311},     {11, 0, -598},    {12, 0, 550},     {3, -308, 364},
    {4, 308, 364},     {5, -329, 206},   {6, 329, 206},    {7, -458, 120},   {8, 458, 120},
    {9, -548, -119},   {10, 548, -119},  {13, -460, -360}, {14, 460, -360},
};

ArmorSlot defaultArmor(int code) {
    ArmorSlot s;
    s.Color1 = Color::rgb255(0, 0, 0);
    s.Color2 = Color::rgb255(0, 10, 75);
    s.Color3 = Color::rgb255(144, 121, 28);
    for (const SlotDefault& d : kArmorDefaults) {
        if (d.code == code) {
            s.X = d.x;
            s.Y = d.y;
        }
    }
    return s;
}

std::array<ArmorSlot, 15> defaultArmorSlots() {
    std::array<ArmorSlot, 15> out{};
    // Element 0 keeps a plain ArmorSlot so that a type code is its own index.
    for (int code = 1; code <= 14; ++code) out[size_t(code)] = defaultArmor(code);
    return out;
}

// The order is the index: code 200 takes the first entry with image 200000, code 203 the last with
// 310000.
std::array<LayerSlot, 4> defaultLayers() {
    return {LayerSlot{200000, 1, Color::rgb255(0, 0, 0)}, LayerSlot{210000, 1, Color::rgb255(0, 0, 0)},
            LayerSlot{300000, 1, Color::rgb255(50, 18, 9)}, LayerSlot{310000, 1, Color::rgb255(50, 18, 9)}};
}

// The order r, g, b, a is the one colorFrom() reads back.
nlohmann::json colorJson(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

// The one table of face defaults: the start of the process and resetData()
// both take it from here.
FaceSlot faceDefault(int32_t id, int32_t colorType, float x, float y, std::array<Color, 4> colours) {
    FaceSlot f;
    f.ID = id;
    f.colorType = colorType;
    f.X = x;
    f.Y = y;
    for (int k = 1; k <= 4; ++k) f.color(k) = colours[size_t(k - 1)];
    return f;
}

// Ordered by code from mouth 400 to skin 403, since face() and defaultFace() index by code - 400.
// The filler colour none is opaque black, not transparent.
std::array<FaceSlot, 4> defaultFaces() {
    const Color none{};
    return {
        faceDefault(400000, 2, 0, 512,
                    {Color::rgb255(150, 52, 52), Color::rgb255(253, 253, 253), Color::rgb255(250, 250, 250), none}),
        faceDefault(410000, 4, -57, 604,
                    {Color::rgb255(250, 250, 250), Color::rgb255(255, 183, 183), Color::rgb255(95, 68, 63),
                     Color::rgb255(28, 10, 7)}),
        faceDefault(420000, 1, -57, 604, {Color::rgb255(94, 28, 18), none, none, none}),
        faceDefault(0, 1, 0, 0, {Color::rgb255(120, 63, 53), none, none, none}),
    };
}

// Which fields each face part has and the system's name of each: the dump is
// generated from this, so a field cannot be dumped under a second name.
struct FaceFields {
    int code;
    const char* prefix; // g_<prefix><field>
    const char* idName; // "ID", or "ImgID" for the skin
    // Each flag says whether the part has that field; a false one is neither dumped nor read. The
    // mouth has y but no x, so g_lipY exists and g_lipX does not.
    bool scale, x, y, rotate, path;
    int colours; // one colour is named "Color", more "Color1".."ColorN"
};
constexpr FaceFields kFaceFields[] = {
    {ItemType::mouth, "lip", "ID", true, false, true, false, false, 3},
    {ItemType::eye, "eye", "ID", true, true, true, true, false, 4},
    {ItemType::eyeB, "eyeB", "ID", true, true, true, true, false, 1},
    {ItemType::skin, "body", "ImgID", false, false, false, false, true, 1},
};

void dumpFace(nlohmann::json& j, const FaceFields& f, const FaceSlot& s) {
    const std::string p = std::string("g_") + f.prefix;
    if (f.path) j[p + "ImgPath"] = s.ImgPath;
    j[p + f.idName] = s.ID;
    j[p + "colorType"] = s.colorType;
    if (f.scale) {
        j[p + "Scale"] = s.Scale;
        j[p + "ScaleW"] = s.ScaleW;
    }
    if (f.x) j[p + "X"] = s.X;
    if (f.y) j[p + "Y"] = s.Y;
    if (f.rotate) j[p + "rotate"] = s.rotate;
    // One colour gets no number: the eyebrows write g_eyeBColor, while the eyes with 4 write
    // g_eyeColor1 to g_eyeColor4.
    if (f.colours == 1) j[p + "Color"] = colorJson(s.Color1);
    else
        for (int k = 1; k <= f.colours; ++k) j[p + "Color" + std::to_string(k)] = colorJson(s.color(k));
}

} // namespace

std::array<ArmorSlot, 15> util_ItemInfo::s_armor = defaultArmorSlots();
std::array<LayerSlot, 4> util_ItemInfo::s_layers = defaultLayers();
std::array<FaceSlot, 4> util_ItemInfo::s_faces = defaultFaces();

// Returns the live slot, so writing through the reference edits the design. The code must be
// 400..403, which only the assert checks; eyebrows, 402, are element 2.
FaceSlot& util_ItemInfo::face(int code) {
    assert(code >= ItemType::mouth && code <= ItemType::skin && "face part codes are 400..403");
    return s_faces[size_t(code - ItemType::mouth)];
}

ArmorSlot util_ItemInfo::defaultArmorSlot(int code) { return defaultArmor(code); }

FaceSlot util_ItemInfo::defaultFace(int code) {
    assert(code >= ItemType::mouth && code <= ItemType::skin && "face part codes are 400..403");
    return defaultFaces()[size_t(code - ItemType::mouth)];
}

ArmorSlot& util_ItemInfo::armor(int code) {
    assert(ItemType::isArmor(code) && "armour slot codes are 1..14");
    return s_armor[size_t(code)];
}

LayerSlot& util_ItemInfo::layer(int code) {
    assert(ItemType::isLayer(code) && "layer codes are 200..203");
    return s_layers[size_t(code - 200)];
}

// Element 0 is a filler so the code indexes directly; a code outside 1..14 gives an empty name,
// not null. The names are part of the dump's keys, so after renaming one, snapshotFromState()
// refuses dumps made before.
const char* util_ItemInfo::armorName(int code) {
    static constexpr const char* kNames[15] = {"",      "body1", "body2", "shoulderL", "shoulderR",
                                               "uarmL", "uarmR", "elbowL", "elbowR",   "armL",
                                               "armR",  "body3", "head",  "bringL",    "bringR"};
    return ItemType::isArmor(code) ? kNames[code] : "";
}

const char* util_ItemInfo::layerName(int code) {
    static constexpr const char* kNames[4] = {"bodyInn1", "bodyInn2", "hair1", "hair2"};
    return ItemType::isLayer(code) ? kNames[code - 200] : "";
}

// The arrays are assigned in place, so references from face(), armor() and layer() stay valid and
// show the defaults. The jewel list loses its elements, so references to jewels do not survive.
void util_ItemInfo::resetData() {
    s_faces = defaultFaces();
    s_layers = defaultLayers();
    s_armor = defaultArmorSlots();
    g_jewelcolorType = kDefaultJewelColorType;
    g_jewelColor1 = kDefaultJewelColor1;
    g_listJewel = std::vector<structJewel>();
}

DesignSnapshot util_ItemInfo::snapshot() {
    // The values fill DesignSnapshot by position, so their order must follow its member order.
    return {s_armor, s_layers, s_faces, g_jewelcolorType, g_jewelColor1, g_listJewel};
}

void util_ItemInfo::restore(const DesignSnapshot& s) {
    s_armor = s.armor;
    s_layers = s.layers;
    s_faces = s.faces;
    g_jewelcolorType = s.jewelColorType;
    g_jewelColor1 = s.jewelColor1;
    g_listJewel = s.jewels;
}

// Floats are compared exactly, with no tolerance. The comparison stops at the first difference,
// and the jewel list comes last.
bool util_ItemInfo::matches(const DesignSnapshot& s) {
    return s_armor == s.armor && s_layers == s.layers && s_faces == s.faces && g_jewelcolorType == s.jewelColorType &&
           g_jewelColor1 == s.jewelColor1 && g_listJewel == s.jewels;
}

// Face, layer and armour keys share one flat object; their prefixes keep them apart, such as
// g_bodyColor for the skin and g_body1Color1 for armour slot 1.
nlohmann::json util_ItemInfo::dumpState() {
    nlohmann::json j = nlohmann::json::object();
    for (const FaceFields& f : kFaceFields) dumpFace(j, f, face(f.code));
    for (int code = 200; code <= 203; ++code) {
        std::string p = std::string("g_") + layerName(code);
        j[p + "ImgID"] = layer(code).ImgID;
        j[p + "colorType"] = layer(code).colorType;
        j[p + "Color"] = colorJson(layer(code).color);
    }
    for (int code = 1; code <= 14; ++code) {
        const ArmorSlot& s = armor(code);
        std::string p = std::string("g_") + armorName(code);
        j[p + "ID"] = s.ID;
        j[p + "colorType"] = s.colorType;
        j[p + "Scale"] = s.Scale;
        j[p + "ScaleW"] = s.ScaleW;
        j[p + "X"] = s.X;
        j[p + "Y"] = s.Y;
        // One of the two is written: the head, 12, gives g_headLR, and the left shoulder, 3, gives
        // g_shoulderLrotate. snapshotFromState() must make the same choice.
        if (ItemType::isCentre(code)) j[p + "LR"] = s.LR;
        else j[p + "rotate"] = s.rotate;
        for (int k = 1; k <= 3; ++k) j[p + "Color" + std::to_string(k)] = colorJson(s.color(k));
    }
    j["g_jewelcolorType"] = g_jewelcolorType;
    j["g_jewelColor1"] = colorJson(g_jewelColor1);
    // Starting from an array makes an empty list dump as [] and not null, which the reader would
    // refuse.
    nlohmann::json list = nlohmann::json::array();
    for (const structJewel& jw : g_listJewel) {
        // nlohmann turns a braced list into an object when every element is a pair led by a
        // string, so the entry becomes an object while pos, two numbers, becomes an array. The
        // name and uuid are not written.
        list.push_back({{"itemID", jw.itemID},
                        {"itemColortype", jw.itemColortype},
                        {"scale", jw.scale},
                        {"pos", {jw.pos.x, jw.pos.y}},
                        {"rotate", jw.rotate},
                        {"itemColor1", colorJson(jw.itemColor1)},
                        {"itemColor2", colorJson(jw.itemColor2)},
                        {"indexPos", jw.indexPos},
                        {"itemAddID", jw.itemAddID}});
    }
    j["g_listJewel"] = list;
    return j;
}

namespace {

// Extra numbers are refused as well as missing ones, but channel values are not checked against
// 0..1. The exception ends in the catch of snapshotFromState().
Color colorFrom(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 4) throw std::invalid_argument("a colour is four numbers");
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
}

// Reads what dumpFace wrote, field for field.
void readFace(const nlohmann::json& j, const FaceFields& f, FaceSlot& s) {
    const std::string p = std::string("g_") + f.prefix;
    if (f.path) s.ImgPath = j.at(p + "ImgPath").get<std::string>();
    s.ID = j.at(p + f.idName).get<int32_t>();
    s.colorType = j.at(p + "colorType").get<int32_t>();
    if (f.scale) {
        s.Scale = j.at(p + "Scale").get<float>();
        s.ScaleW = j.at(p + "ScaleW").get<float>();
    }
    if (f.x) s.X = j.at(p + "X").get<float>();
    if (f.y) s.Y = j.at(p + "Y").get<float>();
    if (f.rotate) s.rotate = j.at(p + "rotate").get<float>();
    if (f.colours == 1) s.Color1 = colorFrom(j.at(p + "Color"));
    else
        for (int k = 1; k <= f.colours; ++k) s.color(k) = colorFrom(j.at(p + "Color" + std::to_string(k)));
}

} // namespace

// Fills a local copy only, so a dump that fails halfway leaves the live design as it was;
// restore() can then install the result. Keys it does not know are ignored.
std::optional<DesignSnapshot> util_ItemInfo::snapshotFromState(const nlohmann::json& j) {
    // Starts from the defaults, so fields the dump does not carry (the
    // unused colours of a face part) keep their start-of-process values.
    DesignSnapshot s{defaultArmorSlots(), defaultLayers(), defaultFaces(), kDefaultJewelColorType, kDefaultJewelColor1, {}};
    try {
        for (const FaceFields& f : kFaceFields) readFace(j, f, s.faces[size_t(f.code - ItemType::mouth)]);
        for (int code = 200; code <= 203; ++code) {
            const std::string p = std::string("g_") + layerName(code);
            LayerSlot& l = s.layers[size_t(code - 200)];
            l.ImgID = j.at(p + "ImgID").get<int32_t>();
            l.colorType = j.at(p + "colorType").get<int32_t>();
            l.color = colorFrom(j.at(p + "Color"));
        }
        for (int code = 1; code <= 14; ++code) {
            ArmorSlot& a = s.armor[size_t(code)];
            const std::string p = std::string("g_") + armorName(code);
            a.ID = j.at(p + "ID").get<int32_t>();
            a.colorType = j.at(p + "colorType").get<int32_t>();
            a.Scale = j.at(p + "Scale").get<float>();
            a.ScaleW = j.at(p + "ScaleW").get<float>();
            a.X = j.at(p + "X").get<float>();
            a.Y = j.at(p + "Y").get<float>();
            if (ItemType::isCentre(code)) a.LR = j.at(p + "LR").get<int32_t>();
            else a.rotate = j.at(p + "rotate").get<float>();
            for (int k = 1; k <= 3; ++k) a.color(k) = colorFrom(j.at(p + "Color" + std::to_string(k)));
        }
        s.jewelColorType = j.at("g_jewelcolorType").get<int32_t>();
        s.jewelColor1 = colorFrom(j.at("g_jewelColor1"));
        const nlohmann::json& list = j.at("g_listJewel");
        // A list of 60 jewels is read, and one of 61 refuses the whole dump; nothing is cut to
        // fit.
        if (!list.is_array() || list.size() > size_t(MAXItemCnt)) return std::nullopt;
        for (const nlohmann::json& e : list) {
            structJewel jw;
            jw.itemID = e.at("itemID").get<int32_t>();
            jw.itemColortype = e.at("itemColortype").get<int32_t>();
            jw.scale = e.at("scale").get<float>();
            jw.pos = {e.at("pos").at(0).get<float>(), e.at("pos").at(1).get<float>()};
            jw.rotate = e.at("rotate").get<float>();
            jw.itemColor1 = colorFrom(e.at("itemColor1"));
            jw.itemColor2 = colorFrom(e.at("itemColor2"));
            jw.indexPos = e.at("indexPos").get<int32_t>();
            jw.itemAddID = e.at("itemAddID").get<int32_t>();
            s.jewels.push_back(jw);
        }
    } catch (const std::exception&) {
        // Missing keys, wrong types and colorFrom()'s own exception all end here, and the
        // half-filled copy is dropped.
        return std::nullopt;
    }
    return s;
}

void brastel::addLiveDesignState(ProcessStateTable& table) {
    // update() merges the design's keys into the given object beside what is already there, and
    // overwrites a key of the same name.
    table.add(
        "util_ItemInfo", [] { util_ItemInfo::resetData(); },
        [](nlohmann::json& into) { into.update(util_ItemInfo::dumpState()); });
}
