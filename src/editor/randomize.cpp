#include "editor/randomize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/item_codes.h"
#include "core/item_sort.h"
#include "editor/linked_pairs.h"
#include "editor/armour_colours.h"

namespace brastel::editor {
namespace {

float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
bool chance(std::mt19937& rng, float p) { return uniform(rng, 0, 1) < p; }

// Hue in turns (0..1, wrapping), saturation and value in 0..1.
Color hsv(float h, float s, float v) {
    h -= std::floor(h);
    s = std::clamp(s, 0.0f, 1.0f);
    v = std::clamp(v, 0.0f, 1.0f);
    const float c = v * s;
    const float hp = h * 6;
    const float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (std::min(int(hp), 5)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const float m = v - c;
    return {r + m, g + m, b + m, 1};
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// One knight's colours: plates that read as metal most of the time, an
// accent on the base hue or across from it, and a trim of gold or silver.
struct Palette {
    Color plate, accent, trim, cloth, hair, skin, iris, lip;
};

Color steel(std::mt19937& rng) { return hsv(uniform(rng, 0.55f, 0.65f), uniform(rng, 0.02f, 0.1f), uniform(rng, 0.5f, 0.85f)); }
Color gold(std::mt19937& rng) { return hsv(uniform(rng, 0.11f, 0.14f), uniform(rng, 0.55f, 0.75f), uniform(rng, 0.7f, 0.9f)); }

Palette drawPalette(std::mt19937& rng) {
    Palette p;
    const float base = uniform(rng, 0, 1);
    // Analogous accents sit beside the base hue; complementary ones across it.
    float accentHue = chance(rng, 0.5f) ? base + (chance(rng, 0.5f) ? 0.08f : -0.08f) : base + 0.5f;
    const float kind = uniform(rng, 0, 1);
    if (kind < 0.55f) p.plate = steel(rng);
    else if (kind < 0.75f) p.plate = gold(rng);
    else {
        // Coloured plates take the accent from across the wheel, or the
        // knight reads as one flat colour.
        p.plate = hsv(base, uniform(rng, 0.35f, 0.6f), uniform(rng, 0.3f, 0.6f));
        accentHue = base + 0.5f;
    }
    p.accent = hsv(accentHue, uniform(rng, 0.45f, 0.75f), uniform(rng, 0.3f, 0.6f));
    p.trim = chance(rng, 0.65f) ? gold(rng) : steel(rng);
    p.cloth = hsv(base, uniform(rng, 0.4f, 0.7f), uniform(rng, 0.15f, 0.35f));
    // Natural hair from near black through browns to blond.
    const float fair = uniform(rng, 0, 1);
    p.hair = mix(Color::rgb255(25, 15, 10), Color::rgb255(200, 160, 95), fair * fair);
    // Skin tones along a plausible range from deep brown to pale.
    p.skin = mix(Color::rgb255(90, 55, 40), Color::rgb255(240, 205, 180), uniform(rng, 0, 1));
    p.iris = hsv(uniform(rng, 0.05f, 0.6f), uniform(rng, 0.35f, 0.7f), uniform(rng, 0.25f, 0.6f));
    p.lip = mix(p.skin, Color::rgb255(160, 50, 55), 0.55f);
    return p;
}

// A catalogue entry for the slot: the empty part (where the table has one)
// one time in five, otherwise any part a user may pick. The chest and the
// legs always get one: a knight without them looks undressed, not designed.
const itemSortStr* drawPart(int code, std::mt19937& rng) {
    const bool mayBeEmpty = code != ItemType::body1 && code != ItemType::body2;
    std::vector<const itemSortStr*> parts;
    const itemSortStr* empty = nullptr;
    for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
        if (e.itemID == 0) empty = &e;
        else if (e.isBonusItem == 0) parts.push_back(&e);
    }
    if (empty && (parts.empty() || (mayBeEmpty && chance(rng, 0.2f)))) return empty;
    if (parts.empty()) return nullptr;
    return parts[std::uniform_int_distribution<size_t>(0, parts.size() - 1)(rng)];
}

ArmorSlot armourFor(int code, const itemSortStr& part, const Palette& p) {
    ArmorSlot s = util_ItemInfo::defaultArmorSlot(code);
    s.ID = part.itemID;
    s.colorType = part.ctype;
    s.Scale = s.ScaleW = part.dScale;
    // The accent runs along the trim bands; the gold or silver picks out the ornament.
    paintArmour(s, {p.plate, p.accent, p.trim});
    return s;
}

// Every mode's part is drawn whether it is locked or not, so that locking
// one mode leaves what the others get from the same seed as it was.
void randomizeFace(DesignSnapshot& d, const Palette& p, const RandomLocks& locks, std::mt19937& rng) {
    for (int code : {ItemType::mouth, ItemType::eye, ItemType::eyeB}) {
        const itemSortStr* part = drawPart(code, rng);
        if (!part || locks.locked(code)) continue;
        FaceSlot f = util_ItemInfo::defaultFace(code);
        f.ID = part->itemID;
        f.colorType = part->ctype;
        f.Scale = f.ScaleW = part->dScale;
        d.faces[size_t(code - 400)] = f;
    }
    auto face = [&](int code) -> FaceSlot* { return locks.locked(code) ? nullptr : &d.faces[size_t(code - 400)]; };
    if (FaceSlot* mouth = face(ItemType::mouth)) mouth->Color1 = p.lip;
    if (FaceSlot* eye = face(ItemType::eye)) eye->Color3 = p.iris;
    if (FaceSlot* brows = face(ItemType::eyeB)) brows->Color1 = mix(p.hair, Color::rgb255(0, 0, 0), 0.3f);
    if (FaceSlot* skin = face(ItemType::skin)) skin->Color1 = p.skin;
}

} // namespace

bool randomizes(int code) {
    return ItemType::isArmor(code) || ItemType::isLayer(code) || (code >= ItemType::mouth && code <= ItemType::skin);
}

DesignSnapshot randomizeDesign(const DesignSnapshot& current, const RandomLocks& locks, std::mt19937& rng) {
    DesignSnapshot d = current;
    const Palette p = drawPalette(rng);
    for (int code : ItemType::kArmorDrawOrder) {
        if (ItemType::isRightHand(code)) continue; // drawn with its left-hand partner
        const itemSortStr* part = drawPart(code, rng);
        if (!part) continue;
        // A pair wears the same part on both sides, so the knight stays symmetric.
        for (int c : {code, partnerOf(code)}) {
            if (c != 0 && !locks.locked(c)) d.armor[size_t(c)] = armourFor(c, *part, p);
        }
    }
    for (int code = ItemType::inn1; code <= ItemType::hair2; ++code) {
        const itemSortStr* part = drawPart(code, rng);
        if (!part || locks.locked(code)) continue;
        LayerSlot& l = d.layers[size_t(code - 200)];
        l.ImgID = part->itemID;
        l.colorType = part->ctype;
        l.color = code >= ItemType::hair1 ? p.hair : p.cloth;
    }
    randomizeFace(d, p, locks, rng);
    return d;
}

} // namespace brastel::editor
