#include "capture/layer_export.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <random>

#include "capture/layer_zip_writer.h"
#include "capture/ora_writer.h"
#include "capture/picture_design.h"
#include "figure/armor_panel.h"
#include "figure/jewel_item_panel.h"
#include "platform/i18n.h"
#include "platform/png_file.h"
#include "storage/design_file.h"

namespace brastel::capture {

namespace {

using ui::View;

// The part each view of the figure draws, by the names the figure panel
// gives its views: a group (a slot's placement view, an eye) with the words
// of its sub-images, or a single layer.
struct GroupWords {
    std::string_view view;
    std::string_view words;
    std::string_view sub[4]; // "img1" … "img4"; none: the group is one layer
};

constexpr GroupWords kGroups[] = {
    {"body1", "chest", {"plate", "trim", "ornament"}},
    {"body2", "waist", {"plate", "trim", "ornament"}},
    {"body3", "legs", {"plate", "trim", "ornament"}},
    {"head", "helmet", {"plate", "trim", "ornament"}},
    {"shoulderL", "shoulder (left)", {"plate", "trim", "ornament"}},
    {"shoulderR", "shoulder (right)", {"plate", "trim", "ornament"}},
    {"uarmL", "upper arm (left)", {"plate", "trim", "ornament"}},
    {"uarmR", "upper arm (right)", {"plate", "trim", "ornament"}},
    {"elbowL", "elbow (left)", {"plate", "trim", "ornament"}},
    {"elbowR", "elbow (right)", {"plate", "trim", "ornament"}},
    {"armL", "forearm (left)", {"plate", "trim", "ornament"}},
    {"armR", "forearm (right)", {"plate", "trim", "ornament"}},
    {"bringL", "hand item (left)", {"plate", "trim", "ornament"}},
    {"bringR", "hand item (right)", {"plate", "trim", "ornament"}},
    {"mouth", "mouth", {"teeth", "lips", "gloss"}},
    {"eyeL", "eye (left)", {"white", "iris ring", "iris", "pupil"}},
    {"eyeR", "eye (right)", {"white", "iris ring", "iris", "pupil"}},
    {"eyeBL", "eyebrow (left)", {}},
    {"eyeBR", "eyebrow (right)", {}},
};

constexpr std::pair<std::string_view, std::string_view> kSingles[] = {
    {"hair2", "back hair"},
    {"bodyBase", "body"},
    {"bodyInn1", "inner garment 1"},
    {"bodyInn2", "inner garment 2"},
    {"hair1", "front hair"},
    {"m_Indicatorcc", "floor"},
    {"m_backImg", "plain colour"},
    {"m_backImg2", "pattern"},
};

constexpr std::string_view kJewelLayer = "m_jewelBasePanel";
constexpr const char* kDash = " \xE2\x80\x94 "; // an em dash between the slot and its sub-image

// Views that only hold others: their children are the layers. A jewel or an
// image draws itself and is one layer with everything inside it.
bool holdsParts(const View& v) {
    return !v.children().empty() && (std::string_view(v.typeName()) == "View" || dynamic_cast<const obj_armorPanel*>(&v));
}

// The bounding box of a view's drawn rectangles and its shown descendants',
// in picture pixels; empty when it draws nothing that has a size.
struct Box {
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
};

void addBounds(const View& v, const ui::Affine2& canvasToPixels, Box& box) {
    if (!v.isVisible()) return;
    const ui::Rect r = v.localRect();
    if (!r.empty()) {
        const ui::Affine2 m = canvasToPixels * v.worldTransform();
        for (ui::Vec2 corner : {ui::Vec2{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}}) {
            const ui::Vec2 p = m.apply(corner);
            box.x0 = std::min(box.x0, p.x);
            box.y0 = std::min(box.y0, p.y);
            box.x1 = std::max(box.x1, p.x);
            box.y1 = std::max(box.y1, p.y);
        }
    }
    for (const auto& c : v.children()) addBounds(*c, canvasToPixels, box);
}

std::optional<PixelRect> pixelRectOf(const View& v, const LayerPlan& plan) {
    Box box;
    addBounds(v, plan.canvasToPixels, box);
    if (box.empty()) return std::nullopt;
    const int x0 = std::max(0, int(std::floor(box.x0)) - kLayerMargin);
    const int y0 = std::max(0, int(std::floor(box.y0)) - kLayerMargin);
    const int x1 = std::min(plan.size.w, int(std::ceil(box.x1)) + kLayerMargin);
    const int y1 = std::min(plan.size.h, int(std::ceil(box.y1)) + kLayerMargin);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

struct Collector {
    LayerPlan& plan;
    int jewels = 0;

    void add(View& part, const View* group, float opacity, bool visible, bool background) {
        View* leaf = &part;
        // A jewel's layer is its picture: the frame around the chosen jewel
        // belongs to the editor, not to the design.
        if (auto* jewel = dynamic_cast<pref_jewelItemPanel*>(&part); jewel && jewel->m_itemImg) {
            leaf = jewel->m_itemImg;
            opacity *= jewel->opacity();
        }
        const std::optional<PixelRect> rect = pixelRectOf(*leaf, plan);
        if (!rect && !background) return;
        PlannedLayer layer;
        const bool jewel = group && group->name() == kJewelLayer;
        layer.name = partLayerName(group ? std::string_view(group->name()) : std::string_view(), part.name(),
                                   jewel ? ++jewels : 0);
        if (jewel) layer.group = std::string(kJewelGroup);
        layer.view = leaf;
        layer.alive = leaf->owner();
        // A background layer covers the picture; one hidden has no bounds of
        // its own worth trusting, and shown again it fills the whole picture.
        layer.rect = background ? PixelRect{0, 0, plan.size.w, plan.size.h} : *rect;
        layer.opacity = opacity;
        layer.visible = visible;
        plan.layers.push_back(std::move(layer));
    }

    // The drawn parts under `v`, in drawing order. `opacity` is what the
    // views above multiply in (the layer's own opacity is in its pixels).
    void walk(View& v, float opacity) {
        for (const auto& child : v.children()) {
            if (!child->isVisible()) continue;
            if (holdsParts(*child))
                walk(*child, opacity * child->opacity());
            else
                add(*child, &v, opacity, true, false);
        }
    }
};

} // namespace

std::optional<LayerFormat> layerFormatFor(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ora") return LayerFormat::OpenRaster;
    if (ext == ".zip") return LayerFormat::PngZip;
    return std::nullopt;
}

std::string_view extensionOf(LayerFormat format) { return format == LayerFormat::OpenRaster ? ".ora" : ".zip"; }

std::string layerFileName(size_t order, std::string_view name) {
    std::string out = std::to_string(order);
    out.insert(0, out.size() < 3 ? 3 - out.size() : 0, '0');
    bool dash = true;
    for (unsigned char c : name) {
        if (std::isalnum(c) && c < 0x80) {
            if (dash) out += '-';
            out += char(std::tolower(c));
            dash = false;
        } else {
            dash = true;
        }
    }
    return out + ".png";
}

std::string partLayerName(std::string_view group, std::string_view leaf, int jewelNumber) {
    if (group == kJewelLayer && jewelNumber > 0) return "jewel " + std::to_string(jewelNumber);
    for (const GroupWords& g : kGroups) {
        if (g.view != group) continue;
        if (g.sub[0].empty()) return std::string(g.words);
        for (int k = 0; k < 4; ++k)
            if (!g.sub[k].empty() && leaf == "img" + std::to_string(k + 1)) return std::string(g.words) + kDash + std::string(g.sub[k]);
        return std::string(g.words) + kDash + std::string(leaf);
    }
    for (const auto& [view, words] : kSingles)
        if (view == leaf) return std::string(words);
    return std::string(leaf.empty() ? "layer" : leaf);
}

LayerPlan planLayers(const PictureScene& scene, const ExportPreset& preset, const std::optional<PixelRect>& crop) {
    ExportPreset clear = preset;
    clear.back = PictureBack::Transparent;
    const PictureSpec whole = exportSpec(scene, clear, crop);
    LayerPlan plan;
    plan.size = whole.size;
    plan.canvasToPixels = whole.canvasToPixels;
    plan.banded = whole.size.h > bandRowsFor(whole.size.w);
    Collector collect{plan};
    for (ui::View* back : scene.backdrop) {
        if (!back) continue;
        const View* parent = back->parent();
        collect.add(*back, nullptr, 1, back->isVisible() && (!parent || parent->shownInHierarchy()), true);
    }
    for (const View* root : scene.figure) {
        if (!root || !root->isVisible()) continue;
        // The figure's views are drawn, never changed, by the export; the
        // plan holds them mutable only so hidden background layers can be
        // shown for the moment they are drawn.
        View& figure = const_cast<View&>(*root);
        if (holdsParts(figure))
            collect.walk(figure, figure.opacity());
        else
            collect.add(figure, nullptr, 1, true, false);
    }
    return plan;
}

// ---- the export

struct LayerExport::Image {
    std::vector<const View*> views;
    std::vector<ui::Owner> alive;
    View* reveal = nullptr; // a hidden layer, shown only while it is drawn
    PixelRect rect;         // of the picture it is part of
    ui::Affine2 canvasToPixels;
    bool pieceOfBanded = false;
    // The rows of the whole picture's bands when it is drawn in bands: the
    // software renderer's triangles come out alike only when drawn from the
    // same first row, so each piece starts where a band of the picture
    // starts. 0: the picture is drawn whole, and so is each piece of it
    // (a sprite copy cut by a band's edge is sampled differently).
    int pictureBand = 0;
    std::filesystem::path file;
    std::vector<PngText> texts;
    int layer = -1; // index in the plan, or -1 for the merged picture and the thumbnail
    bool drawnPixels = false;
};

struct LayerExport::Writer {
    PngWriter png;
    std::vector<uint8_t> rows;
};

namespace {

std::string workFolderName() {
    std::random_device seed;
    return ".brastel-layers-" + std::to_string(seed() % 1000000000u);
}

// The thumbnail's size: the picture shrunk to fit kThumbnailSide.
constexpr int kThumbnailSide = 256;

} // namespace

LayerExport::LayerExport(ScreenCapture& capture, LayerExportInput input)
    : m_capture(capture), m_input(std::move(input)) {}

LayerExport::~LayerExport() {
    m_writer.reset();
    std::error_code ec;
    if (!m_work.empty()) std::filesystem::remove_all(m_work, ec);
}

std::unique_ptr<LayerExport> LayerExport::begin(ScreenCapture& capture, LayerExportInput input, std::string* error) {
    auto out = std::unique_ptr<LayerExport>(new LayerExport(capture, std::move(input)));
    LayerExportInput& in = out->m_input;
    std::optional<PixelRect> crop;
    if (in.preset.area == PictureArea::Figure) {
        crop = figureBounds(capture, in.scene, error);
        if (!crop) return nullptr;
    }
    out->m_plan = planLayers(in.scene, in.preset, crop);
    const LayerPlan& plan = out->m_plan;
    if (plan.size.w <= 0 || plan.size.h <= 0 || plan.layers.empty()) {
        if (error) *error = tr("there is nothing to draw");
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path folder = in.target.parent_path().empty() ? "." : in.target.parent_path();
    out->m_work = folder / workFolderName();
    if (!std::filesystem::create_directory(out->m_work, ec)) {
        if (error) *error = fill(tr("cannot make a work folder in {1}: {2}"), {folder.string(), ec.message()});
        out->m_work.clear();
        return nullptr;
    }

    for (size_t i = 0; i < plan.layers.size(); ++i) {
        const PlannedLayer& l = plan.layers[i];
        Image img;
        img.views = {l.view};
        img.alive = {l.alive};
        if (!l.view->isVisible()) img.reveal = l.view;
        img.rect = l.rect;
        img.canvasToPixels = plan.canvasToPixels;
        img.pieceOfBanded = plan.banded;
        img.pictureBand = plan.banded ? bandRowsFor(plan.size.w) : 0;
        img.file = out->m_work / ("layer-" + std::to_string(i) + ".png");
        img.layer = int(i);
        out->m_images.push_back(std::move(img));
    }
    if (in.format == LayerFormat::OpenRaster) {
        // The merged picture is what the shown layers make together: their
        // views drawn in one pass over a transparent picture.
        Image merged;
        for (const PlannedLayer& l : plan.layers)
            if (l.visible) {
                merged.views.push_back(l.view);
                merged.alive.push_back(l.alive);
            }
        merged.rect = {0, 0, plan.size.w, plan.size.h};
        merged.canvasToPixels = plan.canvasToPixels;
        merged.pieceOfBanded = plan.banded;
        merged.pictureBand = plan.banded ? bandRowsFor(plan.size.w) : 0;
        merged.file = out->m_work / "mergedimage.png";
        merged.texts = {designChunk(in.design, in.unixtime)};
        Image thumb = merged;
        const float shrink = std::min(1.0f, float(kThumbnailSide) / float(std::max(plan.size.w, plan.size.h)));
        thumb.rect = {0, 0, std::max(1, int(std::lround(plan.size.w * shrink))),
                      std::max(1, int(std::lround(plan.size.h * shrink)))};
        thumb.canvasToPixels = ui::Affine2::scaling(shrink, shrink) * plan.canvasToPixels;
        thumb.pieceOfBanded = false;
        thumb.pictureBand = 0;
        thumb.file = out->m_work / "thumbnail.png";
        thumb.texts.clear();
        out->m_images.push_back(std::move(merged));
        out->m_images.push_back(std::move(thumb));
    }
    for (const Image& img : out->m_images) out->m_totalPixels += double(img.rect.w) * double(img.rect.h);
    return out;
}

double LayerExport::progress() const {
    if (m_done) return 1;
    return m_totalPixels > 0 ? std::min(0.99, m_donePixels / m_totalPixels) : 0;
}

int LayerExport::layersWritten() const {
    int n = 0;
    for (const Image& img : m_images) n += img.layer >= 0 && img.drawnPixels;
    return n;
}

void LayerExport::fail(std::string why) {
    m_error = std::move(why);
    m_writer.reset();
    m_done = true;
}

bool LayerExport::step(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(budgetSeconds);
    do {
        if (m_done) return false;
        if (m_image == m_images.size()) {
            if (pack()) m_done = true;
            return false;
        }
        if (!drawBand()) return false;
    } while (Clock::now() < until);
    return !m_done;
}

bool LayerExport::finish(std::string* error) {
    while (step(1.0)) {
    }
    if (failed() && error) *error = m_error;
    return !failed();
}

bool LayerExport::drawBand() {
    Image& img = m_images[m_image];
    for (const ui::Owner& a : img.alive)
        if (a.expired()) {
            fail(tr("the design changed while its layers were drawn"));
            return false;
        }
    std::string error;
    if (!m_writer) {
        m_writer = std::make_unique<Writer>();
        PngOptions options;
        options.channels = PngChannels::Rgba;
        options.texts = img.texts;
        if (!m_writer->png.open(img.file, img.rect.w, img.rect.h, options, &error)) {
            fail(error);
            return false;
        }
        m_row = 0;
    }
    // The rows drawn now, and above them `skip` rows drawn only to start
    // where the whole picture's band starts.
    int rows = img.rect.h - m_row, skip = 0;
    if (img.pictureBand > 0) {
        const int at = img.rect.y + m_row;
        const int bandStart = at / img.pictureBand * img.pictureBand;
        skip = at - bandStart;
        rows = std::min(rows, bandStart + img.pictureBand - at);
    }
    PictureSpec spec;
    spec.layers = img.views;
    spec.canvasToPixels = img.canvasToPixels;
    spec.originX = img.rect.x;
    spec.originY = img.rect.y + m_row - skip;
    spec.size = {img.rect.w, skip + rows};
    spec.clear = {0, 0, 0, 0};
    spec.pieceOfBanded = img.pieceOfBanded;
    // A hidden background layer is shown for the moment it is drawn; no
    // frame is drawn in between, so the screen never shows it.
    if (img.reveal) img.reveal->show();
    const bool drawn = m_capture.renderPicture(
        spec, spec.size.h,
        [&](const CapturedImage& band, int) {
            const size_t rowBytes = size_t(band.width) * 4;
            const int kept = band.height - skip;
            if (kept <= 0) return true;
            m_writer->rows.assign(band.rgba.begin() + ptrdiff_t(size_t(skip) * rowBytes),
                                  band.rgba.begin() + ptrdiff_t(size_t(band.height) * rowBytes));
            if (unpremultiply(m_writer->rows.data(), size_t(band.width) * size_t(kept))) img.drawnPixels = true;
            return m_writer->png.writeRows(m_writer->rows.data(), kept, rowBytes, &error);
        },
        &error);
    if (img.reveal) img.reveal->hide();
    if (!drawn) {
        fail(error);
        return false;
    }
    m_row += rows;
    m_donePixels += double(img.rect.w) * double(rows);
    if (m_row < img.rect.h) return true;
    if (!m_writer->png.finish(&error)) {
        fail(error);
        return false;
    }
    m_writer.reset();
    ++m_image;
    return true;
}

bool LayerExport::pack() {
    std::vector<ArchivedLayer> layers;
    for (const Image& img : m_images) {
        if (img.layer < 0) continue;
        const PlannedLayer& p = m_plan.layers[size_t(img.layer)];
        // A slot with its empty part, an image with no artwork: nothing drawn.
        if (!img.drawnPixels) continue;
        ArchivedLayer a;
        a.name = p.name;
        a.group = p.group;
        a.png = img.file;
        a.rect = img.rect;
        a.opacity = p.opacity;
        a.visible = p.visible;
        layers.push_back(std::move(a));
    }
    std::string error;
    bool ok = false;
    if (m_input.format == LayerFormat::OpenRaster) {
        ok = writeOpenRaster(m_input.target, m_plan.size, layers, m_images[m_images.size() - 2].file,
                             m_images.back().file, &error);
    } else {
        LayerZipInfo info;
        info.size = m_plan.size;
        info.scale = m_input.preset.scale;
        info.designText = writeDesignFileText(DesignFileKind::Design, {&m_input.design, 1}, m_input.unixtime);
        info.appUrl = m_input.appUrl;
        info.sharedLink = m_input.sharedLink;
        ok = writeLayerZip(m_input.target, layers, info, &error);
    }
    if (!ok) {
        fail(error);
        return false;
    }
    return true;
}

} // namespace brastel::capture
