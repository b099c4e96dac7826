// The picture with every drawn part on a layer of its own, for drawing
// programs and game engines: the planned layers (one per drawn part in
// drawing order, the jewels in their own group, the background's layers
// shown or hidden as the design has them) and the export that draws each into
// a PNG a band at a time, spread over as many calls as it needs, and packs
// them as OpenRaster or as a zip of PNGs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/picture_export.h"
#include "wire/save_item_info.h"

namespace brastel::capture {

enum class LayerFormat { OpenRaster, PngZip };

// ".ora" is OpenRaster and ".zip" the PNG zip, in any case; anything else
// is nullopt.
std::optional<LayerFormat> layerFormatFor(const std::filesystem::path& file);
std::string_view extensionOf(LayerFormat format);

inline constexpr std::string_view kJewelGroup = "jewels";
// Pixels around a part's outline that its layer keeps: the sprites are
// sampled between texels, so the drawn edge can reach a pixel past the
// outline's own bounds.
inline constexpr int kLayerMargin = 2;

// One layer: what draws it and where it lies in the picture.
struct PlannedLayer {
    std::string name;  // "shoulder (left) — plate"
    std::string group; // kJewelGroup for the jewels, else empty
    ui::View* view = nullptr;
    ui::Owner alive; // expires when the view is destroyed
    PixelRect rect;  // picture pixels
    float opacity = 1;
    bool visible = true; // shown in the design
};

struct LayerPlan {
    ui::IntSize size;
    ui::Affine2 canvasToPixels;
    // Whether the whole picture is drawn in bands; its layers are then drawn
    // the way those bands are, so they match it pixel for pixel.
    bool banded = false;
    std::vector<PlannedLayer> layers; // bottom first
};

// The name of a part's layer from the names of its views: the group it
// belongs to ("shoulderL", "eyeR", "m_jewelBasePanel") and its own ("img1",
// a jewel's index from 1). Views the table does not know keep their own name.
std::string partLayerName(std::string_view group, std::string_view leaf, int jewelNumber = 0);

// The layers of `scene` drawn at `preset`'s area and size; `crop` as for
// exportSpec. Layers with no pixels inside the picture are left out.
LayerPlan planLayers(const PictureScene& scene, const ExportPreset& preset, const std::optional<PixelRect>& crop);

// A drawn layer as the archives list it, bottom first.
struct ArchivedLayer {
    std::string name, group;
    std::filesystem::path png; // the drawn picture, in the work folder
    PixelRect rect;
    float opacity = 1;
    bool visible = true;
};

// The file name of the layer at `order` (0 at the bottom) in an archive:
// the number and the name in plain lower-case letters and digits, so every
// zip reader and game engine takes it ("012-shoulder-left-plate.png").
std::string layerFileName(size_t order, std::string_view name);

struct LayerExportInput {
    PictureScene scene;
    ExportPreset preset; // the area and size; the background is the design's
    LayerFormat format = LayerFormat::OpenRaster;
    std::filesystem::path target;
    saveItemInfo design;
    int32_t unixtime = 0;
    std::string appUrl;
    std::string sharedLink; // the design's own page; empty when it was not shared
};

// One export, drawn over several calls of step() so the app keeps drawing
// its frames in between. Everything is drawn into a work folder beside the
// target and the archive is renamed into place at the end, so the target is
// either the whole file or untouched.
class LayerExport {
public:
    // Plans the layers; nullptr (and `error`) when there is nothing to draw
    // or the work folder cannot be made.
    static std::unique_ptr<LayerExport> begin(ScreenCapture& capture, LayerExportInput input,
                                              std::string* error = nullptr);
    ~LayerExport(); // removes the work folder
    LayerExport(const LayerExport&) = delete;
    LayerExport& operator=(const LayerExport&) = delete;

    // Draws bands until about `budgetSeconds` have passed (at least one band).
    // True while work remains.
    bool step(double budgetSeconds);
    // Steps to the end; false (and `error`) when it failed.
    bool finish(std::string* error = nullptr);

    bool done() const { return m_done; }
    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    double progress() const; // 0 to 1
    const LayerPlan& plan() const { return m_plan; }
    // Layers in the archive (empty parts are left out once drawn).
    int layersWritten() const;
    const std::filesystem::path& target() const { return m_input.target; }

private:
    struct Image;
    LayerExport(ScreenCapture& capture, LayerExportInput input);
    bool drawBand();
    bool pack();
    void fail(std::string why);

    ScreenCapture& m_capture;
    LayerExportInput m_input;
    LayerPlan m_plan;
    std::filesystem::path m_work;
    std::vector<Image> m_images; // the layers, then the merged picture and its thumbnail
    size_t m_image = 0;
    int m_row = 0; // next row of the current image
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    double m_totalPixels = 0, m_donePixels = 0;
    bool m_done = false;
    std::string m_error;
};

} // namespace brastel::capture
