// Armour parts. Every part is described once as three lists of drawing
// steps: the plate (sub-image 1), the trim bands (2) and the ornament (3).
// A part with fewer colours folds the later lists into its last sub-image.
// Shapes are written in figure units for the right-hand side of the body,
// then mirrored and moved so the slot's pivot is the image centre.
#include "armor_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "armor_kit.h"
#include "body_art.h"
#include "compose.h"
#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "motifs.h"
#include "sprites.h"

namespace artgen {
namespace {

using namespace armor;

// ---------------------------------------------------------------- assembling

Design designOf(int code, int32_t id) {
    Style st = styleOf(code, id);
    switch (code) {
    case ItemType::body1: return chest(st);
    case ItemType::body2: return waist(st);
    case ItemType::body3: return legs(st);
    case ItemType::head: return helmet(st);
    case ItemType::shoulderL: case ItemType::shoulderR: return pauldron(st);
    case ItemType::uarmL: case ItemType::uarmR: return rerebrace(st);
    case ItemType::elbowL: case ItemType::elbowR: return couter(st);
    case ItemType::armL: case ItemType::armR: return vambrace(st);
    default: return held(st, id);
    }
}

// Draws the steps of sub-image k on a canvas in the slot's frame.
void drawLayer(cairo_t* cr, const Design& d, int ctype, int k) {
    auto run = [&](const std::vector<Op>& ops) {
        for (const Op& op : ops) op(cr);
    };
    if (k == 1) {
        run(d.plate);
        if (ctype == 1) {
            // One colour only: the trim and ornament are embossed in the plate,
            // and a thin see-through groove runs round each of them, so even a
            // black plate shows its bands and rivets against what lies behind.
            cairo_push_group(cr);
            run(d.trim);
            run(d.orn);
            cairo_pattern_t* detail = cairo_pop_group(cr);
            cairo_set_source(cr, detail);
            cairo_paint_with_alpha(cr, 0.6);
            cairo_push_group(cr);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            cairo_identity_matrix(cr);
            for (auto [dx, dy] : {std::pair{3.0, 0.0}, {-3.0, 0.0}, {0.0, 3.0}, {0.0, -3.0}}) {
                cairo_save(cr);
                cairo_translate(cr, dx, dy);
                cairo_set_source(cr, detail);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_set_source(cr, detail);
            cairo_paint(cr);
            cairo_pattern_t* ring = cairo_pop_group(cr);
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
            cairo_mask(cr, ring);
            cairo_restore(cr);
            cairo_set_matrix(cr, &m);
            cairo_pattern_destroy(ring);
            cairo_pattern_destroy(detail);
        }
    } else if (k == 2) {
        run(d.trim);
        if (ctype == 2) run(d.orn);
    } else {
        run(d.orn);
    }
}

void slotFrame(cairo_t* cr, int code, const SlotFrame& f) {
    figureFrame(cr, f.width, f.height);
    if (ItemType::isPaired(code)) cairo_scale(cr, -1, 1); // drawn for the right side, shown on the left
    cairo_translate(cr, -f.px, -f.py);
}

int ctypeOf(int code, int32_t id) {
    const itemSortStr* e = util_ItemSort::find(code, id);
    return e ? e->ctype : 1;
}

// The part's colour layers at its frame's size, untinted, as the figure
// draws them before tinting each with a colour of the slot.
std::vector<Surface> armorLayers(int code, int32_t id) {
    const SlotFrame f = frameOf(code);
    const Design d = designOf(code, id);
    const int ctype = ctypeOf(code, id);
    std::vector<Surface> out;
    for (int k = 1; k <= ctype; ++k) {
        Surface layer(f.width, f.height);
        {
            Pen lc(layer);
            slotFrame(lc, code, f);
            drawLayer(lc, d, ctype, k);
        }
        out.push_back(std::move(layer));
    }
    return out;
}

Surface armorThumb(int code, int32_t id) {
    if (id == 0) {
        // The empty part: a clear "none" mark.
        Surface s(kThumbSize, kThumbSize);
        Pen cr(s);
        const double c = kThumbSize / 2.0, r = kThumbSize * 0.3;
        cairo_set_line_width(cr, kThumbSize * 0.07);
        cairo_set_source_rgba(cr, 0.85, 0.87, 0.92, 0.9);
        cairo_arc(cr, c, c, r, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, c - r * 0.7, c + r * 0.7);
        cairo_line_to(cr, c + r * 0.7, c - r * 0.7);
        cairo_set_source_rgba(cr, 0.95, 0.45, 0.45, 0.95);
        cairo_stroke(cr);
        return s;
    }
    // Readable on a dark strip and on a light cell alike: mid steel with a
    // dark outline, blue trim and gold ornament.
    const Rgb tints[3] = {Rgb::of255(186, 192, 208), Rgb::of255(66, 100, 196), Rgb::of255(236, 186, 60)};
    std::vector<Surface> layers = armorLayers(code, id);
    Surface pic(layers.front().width(), layers.front().height());
    {
        Pen cr(pic);
        for (size_t k = 0; k < layers.size(); ++k) {
            tintInPlace(layers[k], tints[k].r, tints[k].g, tints[k].b);
            cairo_set_source_surface(cr, layers[k].get(), 0, 0);
            cairo_paint(cr);
        }
    }
    return fitThumb(pic);
}


} // namespace

Surface drawArmorPart(int code, int32_t id, int subImage) {
    if (id == 0) return Surface(4, 4); // the empty part: shown like any part, so fully transparent
    const SlotFrame f = frameOf(code);
    Surface s(f.width, f.height);
    {
        Pen cr(s);
        slotFrame(cr, code, f);
        drawLayer(cr, designOf(code, id), ctypeOf(code, id), subImage);
    }
    // Drop the empty border: smaller pictures load and draw faster.
    return cropAroundCentre(s);
}

int32_t previewPart(int code) {
    switch (code) {
    case ItemType::body1: return 10002;
    case ItemType::body2: return 20001;
    case ItemType::body3: return 71000;
    case ItemType::head: return 80003;
    case ItemType::shoulderL: case ItemType::shoulderR: return 30006;
    case ItemType::uarmL: case ItemType::uarmR: return 41000;
    case ItemType::elbowL: case ItemType::elbowR: return 50001;
    case ItemType::armL: case ItemType::armR: return 60003;
    case ItemType::bringL: return 90000;
    case ItemType::bringR: return 90001;
    default: return 0;
    }
}

void addArmorSprites(std::vector<Sprite>& out) {
    defaultPivots();
    for (int code : util_ItemSort::codesWithTables()) {
        if (!ItemType::isArmor(code) || ItemType::isRightHand(code)) continue; // a pair shares one folder
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
            const int32_t id = e.itemID;
            for (int k = 1; k <= e.ctype; ++k)
                out.push_back({util_ItemSort::armorPartPath(code, id, k), [code, id, k] { return drawArmorPart(code, id, k); }});
            out.push_back({util_ItemSort::thumbnailPath(code, id), [code, id] { return armorThumb(code, id); }});
            // The thumbnail's colour layers, which the strip tints with the
            // slot's colours; the empty part has none.
            for (int k = 1; id != 0 && k <= e.ctype; ++k)
                out.push_back({util_ItemSort::thumbnailLayerPath(code, id, k),
                               [code, id, k] { return fitThumbLayer(armorLayers(code, id), size_t(k - 1)); }});
        }
    }
}

} // namespace artgen
