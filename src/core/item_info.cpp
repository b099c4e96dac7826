#include "core/item_info.h"

#include <cassert>

#include <nlohmann/json.hpp>

namespace {

struct SlotDefault {
    int code;
    float x, y;
};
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
    for (int code = 1; code <= 14; ++code) out[size_t(code)] = defaultArmor(code);
    return out;
}

std::array<LayerSlot, 4> defaultLayers() {
    return {LayerSlot{200000, 1, Color::rgb255(0, 0, 0)}, LayerSlot{210000, 1, Color::rgb255(0, 0, 0)},
            LayerSlot{300000, 1, Color::rgb255(50, 18, 9)}, LayerSlot{310000, 1, Color::rgb255(50, 18, 9)}};
}

nlohmann::json colorJson(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

} // namespace

std::array<ArmorSlot, 15> util_ItemInfo::s_armor = defaultArmorSlots();
std::array<LayerSlot, 4> util_ItemInfo::s_layers = defaultLayers();

ArmorSlot& util_ItemInfo::armor(int code) {
    assert(ItemType::isArmor(code) && "armour slot codes are 1..14");
    return s_armor[size_t(code)];
}

LayerSlot& util_ItemInfo::layer(int code) {
    assert(ItemType::isLayer(code) && "layer codes are 200..203");
    return s_layers[size_t(code - 200)];
}

Color& util_ItemInfo::eyeColor(int k) {
    switch (k) {
    case 1: return g_eyeColor1;
    case 2: return g_eyeColor2;
    case 3: return g_eyeColor3;
    default: return g_eyeColor4;
    }
}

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

void util_ItemInfo::resetData() {
    g_bodyImgPath.clear();
    g_bodyImgID = 0;
    g_bodycolorType = 1;
    g_bodyColor = Color::rgb255(120, 63, 53);

    s_layers = defaultLayers();

    g_lipID = 400000;
    g_lipcolorType = 2;
    g_lipScale = g_lipScaleW = 1;
    g_lipY = 512;
    g_lipColor1 = Color::rgb255(150, 52, 52);
    g_lipColor2 = Color::rgb255(253, 253, 253);
    g_lipColor3 = Color::rgb255(250, 250, 250);

    g_eyeID = 410000;
    g_eyecolorType = 4;
    g_eyeScale = g_eyeScaleW = 1;
    g_eyeX = -57;
    g_eyeY = 604;
    g_eyerotate = 0;
    g_eyeColor1 = Color::rgb255(250, 250, 250);
    g_eyeColor2 = Color::rgb255(255, 183, 183);
    g_eyeColor3 = Color::rgb255(95, 68, 63);
    g_eyeColor4 = Color::rgb255(28, 10, 7);

    g_eyeBID = 420000;
    g_eyeBcolorType = 1;
    g_eyeBScale = g_eyeBScaleW = 1;
    g_eyeBX = -57;
    g_eyeBY = 604;
    g_eyeBrotate = 0;
    g_eyeBColor = Color::rgb255(94, 28, 18);

    s_armor = defaultArmorSlots();

    g_jewelcolorType = 1;
    g_jewelColor1 = Color::rgb255(0, 10, 75);
    g_listJewel = std::vector<structJewel>();
}

nlohmann::json util_ItemInfo::dumpState() {
    nlohmann::json j = nlohmann::json::object();
    j["g_bodyImgPath"] = g_bodyImgPath;
    j["g_bodyImgID"] = g_bodyImgID;
    j["g_bodycolorType"] = g_bodycolorType;
    j["g_bodyColor"] = colorJson(g_bodyColor);
    for (int code = 200; code <= 203; ++code) {
        std::string p = std::string("g_") + layerName(code);
        j[p + "ImgID"] = layer(code).ImgID;
        j[p + "colorType"] = layer(code).colorType;
        j[p + "Color"] = colorJson(layer(code).color);
    }
    j["g_lipID"] = g_lipID;
    j["g_lipcolorType"] = g_lipcolorType;
    j["g_lipScale"] = g_lipScale;
    j["g_lipScaleW"] = g_lipScaleW;
    j["g_lipY"] = g_lipY;
    j["g_lipColor1"] = colorJson(g_lipColor1);
    j["g_lipColor2"] = colorJson(g_lipColor2);
    j["g_lipColor3"] = colorJson(g_lipColor3);
    j["g_eyeID"] = g_eyeID;
    j["g_eyecolorType"] = g_eyecolorType;
    j["g_eyeScale"] = g_eyeScale;
    j["g_eyeScaleW"] = g_eyeScaleW;
    j["g_eyeX"] = g_eyeX;
    j["g_eyeY"] = g_eyeY;
    j["g_eyerotate"] = g_eyerotate;
    for (int k = 1; k <= 4; ++k) j["g_eyeColor" + std::to_string(k)] = colorJson(eyeColor(k));
    j["g_eyeBID"] = g_eyeBID;
    j["g_eyeBcolorType"] = g_eyeBcolorType;
    j["g_eyeBScale"] = g_eyeBScale;
    j["g_eyeBScaleW"] = g_eyeBScaleW;
    j["g_eyeBX"] = g_eyeBX;
    j["g_eyeBY"] = g_eyeBY;
    j["g_eyeBrotate"] = g_eyeBrotate;
    j["g_eyeBColor"] = colorJson(g_eyeBColor);
    for (int code = 1; code <= 14; ++code) {
        const ArmorSlot& s = armor(code);
        std::string p = std::string("g_") + armorName(code);
        j[p + "ID"] = s.ID;
        j[p + "colorType"] = s.colorType;
        j[p + "Scale"] = s.Scale;
        j[p + "ScaleW"] = s.ScaleW;
        j[p + "X"] = s.X;
        j[p + "Y"] = s.Y;
        if (ItemType::isCentre(code)) j[p + "LR"] = s.LR;
        else j[p + "rotate"] = s.rotate;
        for (int k = 1; k <= 3; ++k) j[p + "Color" + std::to_string(k)] = colorJson(s.color(k));
    }
    j["g_jewelcolorType"] = g_jewelcolorType;
    j["g_jewelColor1"] = colorJson(g_jewelColor1);
    nlohmann::json list = nlohmann::json::array();
    for (const structJewel& jw : g_listJewel) {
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
