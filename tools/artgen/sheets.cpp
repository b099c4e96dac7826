/*
 * Assembles finished pictures from the sprite list. Both public functions index the list by path
 * in a Lookup and draw sprites through it. For the preview, a design is written into the global
 * util_ItemInfo state and composeFigure reads it back layer by layer, so the state must be set
 * before each composition. The contact sheet groups paths into titled sections, renders them on
 * worker threads, then lays them out in that same order.
 */
#include "sheets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <map>
#include <string>

#include "armor_art.h"
#include "body_art.h"
#include "compose.h"
#include "core/figure_layout.h"
#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"

namespace artgen {
namespace {

namespace layout = brastel::figure_layout;

// Keeps pointers into the caller's vector, which must outlive the Lookup and not change size
// meanwhile. Nothing is cached: each render() runs the draw function again.
class Lookup {
public:
    explicit Lookup(const std::vector<Sprite>& sprites) {
        // When two sprites share a path, the later one wins.
        for (const Sprite& s : sprites) m_byPath[s.path] = &s;
    }
    // The picture at a resource path, or an empty surface when none is drawn
    // for it (the app shows nothing there either).
    Surface render(const std::string& path) const {
        auto it = m_byPath.find(path);
        // One pixel rather than none, because drawContactSheet divides by the picture's width and
        // height.
        return it == m_byPath.end() ? Surface(1, 1) : it->second->render();
    }
    bool has(const std::string& path) const { return m_byPath.count(path) != 0; }

private:
    std::map<std::string, const Sprite*> m_byPath;
};

Rgb rgbOf(const Color& c) { return {c.r, c.g, c.b}; }

// The z order the artwork is drawn for, back to front (also requested of
// the figure panel).
constexpr int kArmorStack[] = {ItemType::body3, ItemType::body2, ItemType::body1, ItemType::uarmL, ItemType::uarmR,
                               ItemType::elbowL, ItemType::elbowR, ItemType::armL, ItemType::armR,
                               ItemType::shoulderL, ItemType::shoulderR, ItemType::head, ItemType::bringL,
                               ItemType::bringR};

// With useDefaults off, the three tints replace the slots' own colours: plate for sub-picture 1,
// trim for 2, ornament for 3.
struct Palette {
    bool useDefaults = true;
    Rgb plate{}, trim{}, ornament{};
};

// Draws the live design (util_ItemInfo) with the figure's centre at the
// current origin of `cr` (figure units, y up).
void composeFigure(cairo_t* cr, const Lookup& art, const Palette& pal) {
    using I = util_ItemInfo;
    auto layer = [&](int code, const layout::LayerFrame& f) {
        const LayerSlot& l = I::layer(code);
        placeLayer(cr, art.render(util_ItemSort::layerPath(code, l.ImgID)), rgbOf(l.color), f.centreX, f.centreY);
    };
    // Painting order is depth order: hair2 lies behind the body, hair1 covers the face, and armour
    // goes over both.
    layer(ItemType::hair2, layout::kHairFrame);
    placeLayer(cr, art.render(layout::kBodyBasePath), rgbOf(I::face(ItemType::skin).Color1), layout::kBodyFrame.centreX,
               layout::kBodyFrame.centreY);
    layer(ItemType::inn1, layout::kInnerGarmentFrame);
    layer(ItemType::inn2, layout::kInnerGarmentFrame);
    // Colours 1 and 2 are swapped on purpose of the indexing below: sub-picture 1 takes Color2, 2
    // takes Color1, 3 takes Color3.
    const Color lip[3] = {I::face(ItemType::mouth).Color2, I::face(ItemType::mouth).Color1, I::face(ItemType::mouth).Color3};
    for (int k = 1; k <= 3; ++k)
        placeSprite(cr, art.render(util_ItemSort::mouthPath(I::face(ItemType::mouth).ID, k)), rgbOf(lip[k - 1]), 0, I::face(ItemType::mouth).Y,
                    I::face(ItemType::mouth).ScaleW, I::face(ItemType::mouth).Scale);
    // Position, width scale and rotation all change sign with side, so one set of values serves
    // both halves: X = 30 draws at 30 and at -30.
    for (int side : {1, -1}) {
        for (int k = 1; k <= 4; ++k)
            placeSprite(cr, art.render(util_ItemSort::eyePath(I::face(ItemType::eye).ID, k)), rgbOf(I::eyeColor(k)), side * I::face(ItemType::eye).X,
                        I::face(ItemType::eye).Y, side * I::face(ItemType::eye).ScaleW, I::face(ItemType::eye).Scale, side * I::face(ItemType::eye).rotate);
        placeSprite(cr, art.render(util_ItemSort::eyebrowPath(I::face(ItemType::eyeB).ID)), rgbOf(I::face(ItemType::eyeB).Color1), side * I::face(ItemType::eyeB).X,
                    I::face(ItemType::eyeB).Y, side * I::face(ItemType::eyeB).ScaleW, I::face(ItemType::eyeB).Scale, side * I::face(ItemType::eyeB).rotate);
    }
    layer(ItemType::hair1, layout::kHairFrame);
    for (int code : kArmorStack) {
        const ArmorSlot& a = I::armor(code);
        const double x = ItemType::isCentre(code) ? 0.0 : a.X;
        // Right-hand slots flip the picture they share with the left, and centre pieces flip when
        // LR is 1 or more. Only the width is negated; a paired slot's X is used as stored.
        const double mirror = (ItemType::isRightHand(code) || (ItemType::isCentre(code) && a.LR >= 1)) ? -1.0 : 1.0;
        // The count is held to 1..3, so a colorType of 0 still draws one part and 5 draws three.
        for (int k = 1; k <= std::max(1, std::min(3, a.colorType)); ++k) {
            Rgb tint = pal.useDefaults ? rgbOf(a.color(k)) : k == 1 ? pal.plate : k == 2 ? pal.trim : pal.ornament;
            placeSprite(cr, art.render(util_ItemSort::armorPartPath(code, a.ID, k)), tint, x, a.Y, mirror * a.ScaleW,
                        a.Scale, ItemType::isPaired(code) ? a.rotate : 0.0);
        }
    }
}

// Changes only ID, colorType and the two scales of slots 1 to 14. Positions and colours stay as
// they were, so resetData has to run first.
void dressFully() {
    for (int code = 1; code <= 14; ++code) {
        ArmorSlot& a = util_ItemInfo::armor(code);
        a.ID = previewPart(code);
        const itemSortStr* e = util_ItemSort::find(code, a.ID);
        // A part without a table entry falls back to one colour at scale 1.
        a.colorType = e ? e->ctype : 1;
        a.Scale = a.ScaleW = e ? e->dScale : 1.0f;
    }
}

void label(cairo_t* cr, double x, double y, const std::string& text, double size, Rgb c = {1, 1, 1}) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

} // namespace

// Draws three figures side by side, 700 pixels each. The global design is reset before each figure
// so nothing carries over, and again at the end, so any design the caller had set is lost.
Surface drawPreviewFigure(const std::vector<Sprite>& sprites) {
    const Lookup art(sprites);
    constexpr double kScale = 0.42;
    constexpr int kFigW = 700, kH = 960;
    Surface s(3 * kFigW, kH);
    Pen cr(s);
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, kH);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.86, 0.88, 0.92);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.62, 0.66, 0.74);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);
    const char* titles[3] = {"default design", "armoured, default colours", "armoured, steel colours"};
    for (int i = 0; i < 3; ++i) {
        util_ItemInfo::resetData();
        if (i > 0) dressFully();
        Palette pal;
        if (i == 2) pal = {false, Rgb::of255(196, 200, 210), Rgb::of255(70, 96, 170), Rgb::of255(222, 180, 70)};
        cairo_save(cr);
        // Puts the origin at the middle of the column: for i = 1 that is x = 1050, y = 432. The
        // negative y scale then turns the axis upwards, as composeFigure expects.
        cairo_translate(cr, kFigW * (i + 0.5), kH * 0.45);
        cairo_scale(cr, kScale, -kScale);
        composeFigure(cr, art, pal);
        cairo_restore(cr);
        // Drawn after the restore, otherwise the text would be shrunk and upside down.
        label(cr, kFigW * i + 20, kH - 20, titles[i], 22, {0.1, 0.1, 0.15});
    }
    util_ItemInfo::resetData();
    return s;
}

Surface drawContactSheet(const std::vector<Sprite>& sprites, const std::string& only) {
    const Lookup art(sprites);
    constexpr int kCols = 16, kCell = 100, kPad = 24, kTitle = 40;
    struct Section {
        std::string title;
        std::vector<std::string> paths;
        bool mirrored = false;
    };
    std::vector<Section> sections;
    for (int code : util_ItemSort::codesWithTables()) {
        if (ItemType::isRightHand(code)) continue; // shares its table with the left slot
        Section sec{util_ItemSort::getDarStr(code) + "  (code " + std::to_string(code) + ")", {}};
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) sec.paths.push_back(util_ItemSort::thumbnailPath(code, e.itemID));
        sections.push_back(std::move(sec));
    }
    Section backs{"back/  (background patterns)", {}}, ui{"ui/  (interface pictures)", {}}, other{"frames and bonus pictures", {}};
    for (const Sprite& sp : sprites) {
        // rfind with position 0 is a starts-with test. Paths that match no branch are skipped,
        // since catalogue thumbnails come from the tables above.
        if (sp.path.rfind("back/", 0) == 0) backs.paths.push_back(sp.path);
        else if (sp.path.rfind("ui/", 0) == 0) ui.paths.push_back(sp.path);
        else if (sp.path.rfind("sw/", 0) == 0 || sp.path == "rectselect" || sp.path == "iconbonus" || sp.path == "toumei")
            other.paths.push_back(sp.path);
    }
    sections.push_back(backs);
    sections.push_back(ui);
    sections.push_back(other);
    // One matching path keeps the whole section. Sections without paths always go, or they would
    // leave a bare title.
    std::erase_if(sections, [&](const Section& sec) {
        if (sec.paths.empty()) return true;
        for (const std::string& p : sec.paths)
            if (p.rfind(only, 0) == 0) return false;
        return true;
    });
    // Draw every picture of the sheet first, on a few threads: the sheet
    // holds some six hundred of them.
    std::vector<const std::string*> order;
    // These pointers reach into sections, which must not be modified from here on.
    for (const Section& sec : sections)
        for (const std::string& p : sec.paths) order.push_back(&p);
    // Sized up front so that each worker writes only its own elements and needs no lock.
    std::vector<Surface> pics(order.size());
    {
        std::atomic<size_t> next{0};
        auto worker = [&] {
            // The atomic increment hands out each index once; a worker stops when its index passes
            // the end.
            for (size_t i = next++; i < order.size(); i = next++) pics[i] = art.render(*order[i]);
        };
        std::vector<std::thread> pool;
        // hardware_concurrency() may return 0, hence the lower bound of one thread.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);
        for (std::thread& t : pool) t.join();
    }
    size_t picIndex = 0;
    int height = kPad;
    // Rows are rounded up: 17 pictures need (17 + 15) / 16 = 2 rows, so that section takes 40 +
    // 200 + 24 = 264 pixels. The drawing loop must advance y by the same amounts.
    for (const Section& sec : sections) height += kTitle + ((int(sec.paths.size()) + kCols - 1) / kCols) * kCell + kPad;
    const int width = kPad * 2 + kCols * kCell;
    Surface s(width, height);
    Pen cr(s);
    cairo_set_source_rgb(cr, 0.1, 0.11, 0.15);
    cairo_paint(cr);
    int y = kPad;
    for (const Section& sec : sections) {
        label(cr, kPad, y + 28, sec.title, 22);
        y += kTitle;
        for (size_t i = 0; i < sec.paths.size(); ++i) {
            const double cx = kPad + (i % kCols) * kCell, cy = y + (i / kCols) * kCell;
            // Set again for every cell because label() leaves its own colour as the source.
            cairo_set_source_rgb(cr, 0.17, 0.19, 0.25);
            roundedRect(cr, cx + 3, cy + 3, kCell - 6, kCell - 6, 10);
            cairo_fill(cr);
            // Must advance once per cell, in the order the paths were collected, or pictures and
            // names drift apart.
            const Surface& pic = pics[picIndex++];
            // Fits the longer side into 90 pixels: a 160 pixel thumbnail is scaled by 0.5625.
            const double z = std::min((kCell - 10.0) / pic.width(), (kCell - 10.0) / pic.height());
            cairo_save(cr);
            cairo_translate(cr, cx + kCell / 2.0, cy + kCell / 2.0);
            cairo_scale(cr, z, z);
            cairo_translate(cr, -pic.width() / 2.0, -pic.height() / 2.0);
            cairo_set_source_surface(cr, pic.get(), 0, 0);
            // The filter belongs to the current source pattern, so it has to follow the call that
            // sets the source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
            cairo_paint(cr);
            cairo_restore(cr);
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
            // name.
            std::string name = sec.paths[i].substr(sec.paths[i].rfind('/') + 1);
            label(cr, cx + 8, cy + kCell - 8, name, 10, {0.7, 0.72, 0.8});
        }
        y += ((int(sec.paths.size()) + kCols - 1) / kCols) * kCell + kPad;
    }
    return s;
}

} // namespace artgen
