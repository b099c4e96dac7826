// The part catalogue: for every slot the fixed list of parts, in grid order,
// and the resource paths of their artwork. Read-only after start-up.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct itemSortStr {
    int32_t itemID = 0;      // unique within its table; 0 is the empty part
    int32_t ctype = 1;       // colour type: number of tinted sub-images / colours
    float dScale = 1.0f;     // default scale when the part is first placed
    int32_t isBonusItem = 0; // nonzero: locked until the login bonus reaches it
};

class util_ItemSort {
public:
    static const std::vector<itemSortStr> g_itemSortStrArr_body1;
    static const std::vector<itemSortStr> g_itemSortStrArr_body2;
    static const std::vector<itemSortStr> g_itemSortStrArr_body3;
    static const std::vector<itemSortStr> g_itemSortStrArr_head;
    static const std::vector<itemSortStr> g_itemSortStrArr_shoulder;
    static const std::vector<itemSortStr> g_itemSortStrArr_uarm;
    static const std::vector<itemSortStr> g_itemSortStrArr_elbow;
    static const std::vector<itemSortStr> g_itemSortStrArr_arm;
    static const std::vector<itemSortStr> g_itemSortStrArr_bring;
    static const std::vector<itemSortStr> g_itemSortStrArr_Inn1;
    static const std::vector<itemSortStr> g_itemSortStrArr_Inn2;
    static const std::vector<itemSortStr> g_itemSortStrArr_hair1;
    static const std::vector<itemSortStr> g_itemSortStrArr_hair2;
    static const std::vector<itemSortStr> g_itemSortStrArr_lip;
    static const std::vector<itemSortStr> g_itemSortStrArr_eye;
    static const std::vector<itemSortStr> g_itemSortStrArr_eyeB;
    static const std::vector<itemSortStr> g_itemSortStrArr_jw;

    static constexpr int ItemSortCnt_body1 = 17;
    static constexpr int ItemSortCnt_body2 = 18;
    static constexpr int ItemSortCnt_body3 = 9;
    static constexpr int ItemSortCnt_head = 20;
    static constexpr int ItemSortCnt_shoulder = 23;
    static constexpr int ItemSortCnt_uarm = 15;
    static constexpr int ItemSortCnt_elbow = 6;
    static constexpr int ItemSortCnt_arm = 18;
    static constexpr int ItemSortCnt_bring = 19;
    static constexpr int ItemSortCnt_Inn1 = 8;
    static constexpr int ItemSortCnt_Inn2 = 8;
    static constexpr int ItemSortCnt_hair1 = 10;
    static constexpr int ItemSortCnt_hair2 = 9;
    static constexpr int ItemSortCnt_lip = 3;
    static constexpr int ItemSortCnt_eye = 4;
    static constexpr int ItemSortCnt_eyeB = 3;
    static constexpr int ItemSortCnt_jw = 201;

    // Slot folder word of an item type code; "" for 403 and unknown codes.
    static std::string getDarStr(int code);

    // The catalogue table of a code (both codes of a pair share one); empty
    // for codes without a table (403 and unknown codes).
    static std::span<const itemSortStr> tableFor(int code);

    // The entry with this identifier in the code's table, or nullptr.
    static const itemSortStr* find(int code, int32_t itemID);

    // Every item type code that has a catalogue table, in code order.
    static std::span<const int> codesWithTables();

    // Resource paths (no extension). Thumbnails: "armor/" or "body/" + folder
    // + "Sq/" + id. Full size: see the definitions.
    static std::string thumbnailPath(int code, int32_t itemID);
    // One layer of a thumbnail, drawn in colours of the slot's: the
    // thumbnail path + "_" + layer (0 for a layer of fixed colours).
    static std::string thumbnailLayerPath(int code, int32_t itemID, int layer);
    static std::string armorPartPath(int code, int32_t itemID, int subImage); // codes 1-14, K = 1..3
    static std::string jewelPath(int32_t itemID);
    static std::string layerPath(int code, int32_t itemID);                   // 200-203
    static std::string mouthPath(int32_t itemID, int subImage);               // K = 1..3
    static std::string eyePath(int32_t itemID, int subImage);                 // K = 1..4
    static std::string eyebrowPath(int32_t itemID);
};
