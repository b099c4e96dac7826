// The live design: the one design the user is editing, process-wide. Editors
// write it, the figure draws it, the record conversions copy it. Nothing
// observes it: whoever changes it asks for a redraw.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/item_codes.h"
#include "core/process_state_table.h"

// A colour as four floats in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    // (r, g, b) in 255ths with alpha 1; each channel the nearest float to n/255.
    static constexpr Color rgb255(int r, int g, int b) {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                1.0f};
    }
    bool operator==(const Color&) const = default;
};

struct Vec2 {
    float x = 0, y = 0;
    bool operator==(const Vec2&) const = default;
};

// One placed jewel, in drawing order in the live list.
struct structJewel {
    int32_t itemID = 0;
    int32_t itemColortype = 1;
    float scale = 1;
    Vec2 pos;
    float rotate = 0;
    std::string name;
    Color itemColor1;
    Color itemColor2{0, 0, 0, 0};
    int32_t indexPos = 0;
    int32_t itemAddID = 0; // identity while the process runs; never 0
    std::string uuid;
    bool operator==(const structJewel&) const = default;
};

// The fields g_<slot>ID, g_<slot>colorType, ... of one armour slot (codes 1-14).
// Centre slots (1, 2, 11, 12) use LR and never rotate; paired slots use rotate
// and have no LR; both fields exist here so one code path serves every slot.
struct ArmorSlot {
    int32_t ID = 0;
    int32_t colorType = 1;
    float Scale = 1, ScaleW = 1;
    float X = 0, Y = 0;
    int32_t LR = 0;
    float rotate = 0;
    Color Color1, Color2, Color3;
    Color& color(int k) { return k == 1 ? Color1 : k == 2 ? Color2 : Color3; }
    const Color& color(int k) const { return k == 1 ? Color1 : k == 2 ? Color2 : Color3; }
    bool operator==(const ArmorSlot&) const = default;
};

// The fields g_bodyInn1ImgID / colorType / Color, and likewise for the other
// three fixed layers (codes 200-203).
struct LayerSlot {
    int32_t ImgID = 0;
    int32_t colorType = 1;
    Color color;
    bool operator==(const LayerSlot&) const = default;
};

// One face part (codes 400-403). The fields are those of the system's names:
// mouth g_lipID, g_lipcolorType, g_lipScale, g_lipScaleW, g_lipY,
// g_lipColor1..3; eyes g_eyeID, …, g_eyeX, g_eyerotate, g_eyeColor1..4;
// eyebrows g_eyeB…, g_eyeBColor; skin g_bodyImgPath, g_bodyImgID,
// g_bodycolorType, g_bodyColor. A part uses only the fields its names list
// (kFaceFields in item_info.cpp); the others keep their defaults.
struct FaceSlot {
    int32_t ID = 0;
    int32_t colorType = 1;
    float Scale = 1, ScaleW = 1;
    float X = 0, Y = 0;
    float rotate = 0;
    Color Color1, Color2, Color3, Color4;
    std::string ImgPath; // skin only
    Color& color(int k) { return k == 1 ? Color1 : k == 2 ? Color2 : k == 3 ? Color3 : Color4; }
    const Color& color(int k) const { return k == 1 ? Color1 : k == 2 ? Color2 : k == 3 ? Color3 : Color4; }
    bool operator==(const FaceSlot&) const = default;
};

// A copy of the whole live design (every slot, layer, face part and jewel),
// for the editor's history. Comparing one with the live design costs a few
// microseconds even with 60 jewels, so it can be done every frame.
struct DesignSnapshot {
    std::array<ArmorSlot, 15> armor{};
    std::array<LayerSlot, 4> layers{};
    std::array<FaceSlot, 4> faces{};
    int32_t jewelColorType = 1;
    Color jewelColor1;
    std::vector<structJewel> jewels;
    bool operator==(const DesignSnapshot&) const = default;
};

class util_ItemInfo {
public:
    static constexpr int MAXItemCnt = 60;

    // Mouth 400, eyes 401, eyebrows 402, skin 403, by item type code.
    static FaceSlot& face(int code);
    // The start-of-process value of a face slot (the same table resetData uses).
    static FaceSlot defaultFace(int code);

    // Jewels (code 100).
    static constexpr int32_t kDefaultJewelColorType = 1;
    static constexpr Color kDefaultJewelColor1 = Color::rgb255(0, 10, 75);
    static inline int32_t g_jewelcolorType = kDefaultJewelColorType;
    static inline Color g_jewelColor1 = kDefaultJewelColor1;
    static inline std::vector<structJewel> g_listJewel;

    // Armour slot by item type code 1..14 (g_body1…, g_shoulderL…, …).
    static ArmorSlot& armor(int code);
    // The start-of-process value of an armour slot (the same table resetData uses).
    static ArmorSlot defaultArmorSlot(int code);
    // Fixed layer by item type code 200..203 (g_bodyInn1…, g_bodyInn2…, g_hair1…, g_hair2…).
    static LayerSlot& layer(int code);
    static Color& eyeColor(int k) { return face(ItemType::eye).color(k); }

    // Field-name prefix of an armour slot: "body1", "shoulderL", …
    static const char* armorName(int code);
    // Field-name prefix of a layer: "bodyInn1", "bodyInn2", "hair1", "hair2".
    static const char* layerName(int code);

    // Every field back to its default; a new empty jewel list.
    static void resetData();

    // The whole live design, copied out and back; matches() compares without copying.
    static DesignSnapshot snapshot();
    static void restore(const DesignSnapshot& s);
    static bool matches(const DesignSnapshot& s);

    // Every field under its own name (g_body1ID, g_eyeColor1, g_listJewel, …).
    static nlohmann::json dumpState();
    // The design a dumpState() object holds, read back exactly (every number
    // as it was dumped); nullopt when a field is missing or of another type.
    static std::optional<DesignSnapshot> snapshotFromState(const nlohmann::json& state);

private:
    static std::array<ArmorSlot, 15> s_armor; // index = item type code; 0 unused
    static std::array<LayerSlot, 4> s_layers; // index = code - 200
    static std::array<FaceSlot, 4> s_faces;   // index = code - 400
};

namespace brastel {
// The live design's place in the process-state table: resetData and the
// fields of dumpState at the dump's top level.
void addLiveDesignState(ProcessStateTable& table);
} // namespace brastel
