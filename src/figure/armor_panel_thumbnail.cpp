// Thumbnail drawing: a figure panel showing a stored record straight from its
// fields, for the cells of the design lists and the download preview. It
// never reads or writes the live design. It follows showPanel's rules except
// that the centre slots' mirroring flags are not applied and the mouth, eyes
// and eyebrows keep the scale their placement views were built with.
#include <array>
#include <cassert>
#include <string>

#include "core/item_sort.h"
#include "figure/armor_panel.h"
#include "figure/jewel_item_panel.h"
#include "storage/design_record.h"
#include "wire/fixed_point.h"

using brastel::fromFixed;
using brastel::ui::Rgba;

namespace {

using Member = int32_t saveItemInfo::*;

// A colour from three stored fixed-point channels; records keep no alpha.
Rgba rgb(const saveItemInfo& r, Member red, Member green, Member blue) {
    return {fromFixed(r.*red), fromFixed(r.*green), fromFixed(r.*blue), 1.0f};
}

Member memberNamed(const std::string& name) {
    for (const RecordField& f : recordFields())
        if (f.name == name) return f.member;
    return nullptr;
}

// The record fields of one armour slot, found by the slot's prefix in the
// record's one field table, so no field name is spelled out here.
struct ArmorFields {
    Member ID = nullptr, colorType = nullptr, Scale = nullptr, ScaleW = nullptr;
    Member X = nullptr, Y = nullptr;
    Member rotate = nullptr; // paired slots only; centre slots store LR instead
    Member color[3][3] = {}; // [sub-image][r, g, b]
};

const ArmorFields& armorFields(int code) {
    static const std::array<ArmorFields, 15> table = [] {
        std::array<ArmorFields, 15> t{};
        for (int c : ItemType::kArmorDrawOrder) {
            const std::string p = util_ItemInfo::armorName(c);
            ArmorFields& f = t[size_t(c)];
            f.ID = memberNamed(p + "ID");
            f.colorType = memberNamed(p + "colorType");
            f.Scale = memberNamed(p + "Scale");
            f.ScaleW = memberNamed(p + "ScaleW");
            f.X = memberNamed(p + "X");
            f.Y = memberNamed(p + "Y");
            if (ItemType::isPaired(c)) f.rotate = memberNamed(p + "rotate");
            const char* channel[3] = {"_r", "_g", "_b"};
            for (int k = 0; k < 3; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    f.color[k][ch] = memberNamed(p + "Color" + std::to_string(k + 1) + channel[ch]);
            assert(f.ID && f.colorType && f.Scale && f.ScaleW && f.X && f.Y && "armour slot fields missing");
            assert((!ItemType::isPaired(c) || f.rotate) && "paired slot without a rotation field");
        }
        return t;
    }();
    return table[size_t(code)];
}

// The fixed layers by code 200..203: part ID and colour.
struct LayerFields {
    Member ImgID, r, g, b;
};
constexpr LayerFields kLayerFields[4] = {
    {&saveItemInfo::bodyInn1ImgID, &saveItemInfo::bodyInn1Color_r, &saveItemInfo::bodyInn1Color_g,
     &saveItemInfo::bodyInn1Color_b},
    {&saveItemInfo::bodyInn2ImgID, &saveItemInfo::bodyInn2Color_r, &saveItemInfo::bodyInn2Color_g,
     &saveItemInfo::bodyInn2Color_b},
    {&saveItemInfo::hair1ImgID, &saveItemInfo::hair1Color_r, &saveItemInfo::hair1Color_g,
     &saveItemInfo::hair1Color_b},
    {&saveItemInfo::hair2ImgID, &saveItemInfo::hair2Color_r, &saveItemInfo::hair2Color_g,
     &saveItemInfo::hair2Color_b},
};

} // namespace

void obj_armorPanel::setSaveData(const saveItemInfo& r) {
    using S = saveItemInfo;

    // 1. Empty this panel's jewel layer only; the live list is not touched,
    // whichever panel this is.
    m_jewelBasePanel->destroyChildren();
    m_pref_jewelItemPanelSelect = nullptr;
    forgetLastScale();

    // 2-6. Body base, layers and face: colours, positions and artwork as
    // showPanel draws them; the face parts keep their built scale.
    m_bodyBase->setTint(rgb(r, &S::bodyColor_r, &S::bodyColor_g, &S::bodyColor_b));
    for (int i = 0; i < 4; ++i) {
        const LayerFields& l = kLayerFields[i];
        m_layers[i]->setSprite(util_ItemSort::layerPath(200 + i, r.*l.ImgID));
        m_layers[i]->setTint(rgb(r, l.r, l.g, l.b));
    }

    FaceLook face;
    face.sized = false;
    face.mouth.id = r.lipID;
    face.mouth.y = fromFixed(r.lipY);
    face.mouth.colours[0] = rgb(r, &S::lipColor1_r, &S::lipColor1_g, &S::lipColor1_b);
    face.mouth.colours[1] = rgb(r, &S::lipColor2_r, &S::lipColor2_g, &S::lipColor2_b);
    face.mouth.colours[2] = rgb(r, &S::lipColor3_r, &S::lipColor3_g, &S::lipColor3_b);
    face.eye = {r.eyeID, fromFixed(r.eyeX), fromFixed(r.eyeY), fromFixed(r.eyerotate), 1, 1,
                {rgb(r, &S::eyeColor1_r, &S::eyeColor1_g, &S::eyeColor1_b),
                 rgb(r, &S::eyeColor2_r, &S::eyeColor2_g, &S::eyeColor2_b),
                 rgb(r, &S::eyeColor3_r, &S::eyeColor3_g, &S::eyeColor3_b),
                 rgb(r, &S::eyeColor4_r, &S::eyeColor4_g, &S::eyeColor4_b)}};
    face.eyebrow = {r.eyeBID, fromFixed(r.eyeBX), fromFixed(r.eyeBY), fromFixed(r.eyeBrotate), 1, 1,
                    {rgb(r, &S::eyeBColor_r, &S::eyeBColor_g, &S::eyeBColor_b)}};
    m_face.show(face);

    // Armour slots, in showPanel's order.
    for (int code : ItemType::kArmorDrawOrder) {
        const ArmorFields& f = armorFields(code);
        ArmorViews& a = m_armor[code];
        if (ItemType::isCentre(code)) {
            // The mirroring flag is not applied: the view keeps its rotation.
            a.place->setPosition(0, fromFixed(r.*f.Y));
        } else {
            a.place->setRotation(0, 0, fromFixed(r.*f.rotate));
            a.place->setPosition(fromFixed(r.*f.X), fromFixed(r.*f.Y));
        }
        a.place->setScale(fromFixed(r.*f.ScaleW), fromFixed(r.*f.Scale), 1);
        Rgba tints[3];
        for (int k = 0; k < 3; ++k) tints[k] = rgb(r, f.color[k][0], f.color[k][1], f.color[k][2]);
        a.showPart(code, r.*f.ID, r.*f.colorType, tints);
    }

    // 7. The record's jewels in order, each taking the next identity of the
    // process-wide jewel counter, none selected. jewels() stops at 60 even
    // when a record from outside claims more.
    int32_t index = 0;
    for (const saveJewelInfo& stored : r.jewels()) {
        auto* v = m_jewelBasePanel->emplace<pref_jewelItemPanel>();
        v->showObj(jewelHooks(), brastel::jewelFromRecord(stored, index, m_addItemID++), index);
        v->setWaku(false);
        ++index;
    }

    // 8. Nothing stays selected.
    m_pref_jewelItemPanelSelect = nullptr;
}
