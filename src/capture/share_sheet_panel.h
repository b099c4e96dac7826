// The desktop share sheet: a panel over the main scene that a share opens
// with the picture just taken. It saves a copy into the user's pictures
// folder (the export presets choose the area, size and background), opens
// the picture in the system's viewer, or copies the text and link.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/layer_export.h"
#include "capture/picture_export.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/share_sheet.h"
#include "platform/ui/button_view.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/text_view.h"

namespace brastel::capture {

class ShareSheetPanel final : public ui::View {
public:
    // What the panel works with, filled by the scene's wiring.
    struct Services {
        ScreenCapture* capture = nullptr;
        Desktop* desktop = nullptr;
        Clipboard* clipboard = nullptr;
        std::function<PictureScene()> scene;
        std::function<std::vector<PngText>()> chunks;
        std::function<int64_t()> now; // local unix seconds, for the file name
        ui::Scheduler* scheduler = nullptr; // draws the layers over several frames
    };

    // A layered export draws for this long in each frame, so the app keeps
    // drawing while a large one is saved.
    static constexpr double kLayerStepSeconds = 1.0 / 30;
    // An export still running after this long shows its progress.
    static constexpr double kLayerProgressAfter = 0.5;

    explicit ShareSheetPanel(Services services);
    const char* typeName() const override { return "ShareSheet"; }

    // Shows the sheet for `request`; the presets start as the picture was
    // taken (the whole screen at 1 ×, transparent when the background is).
    bool open(const ShareRequest& request, PictureBack taken);
    void hidePanl();

    void onSavePicture();
    void onOpenPicture();
    void onCopyText();
    // "Save layers…": the picture at the chosen area and size with every part
    // on its own layer, as OpenRaster or as PNG files in a zip, into the
    // pictures folder.
    void onSaveLayers();
    // Starts the same export into `target` (its format by its extension);
    // false and `error` when it cannot start. The sheet shows the outcome.
    bool saveLayers(const std::filesystem::path& target, std::string* error = nullptr);
    bool savingLayers() const { return m_layerExport != nullptr; }
    // The outcome of the last layered export: empty while none finished, or
    // the message shown when it failed.
    const std::string& layerError() const { return m_layerError; }
    const std::filesystem::path& savedLayers() const { return m_savedLayers; }
    void setLayerFormat(LayerFormat format);
    LayerFormat layerFormat() const { return m_layerFormat; }
    void setArea(PictureArea area);
    void setScale(int scale);
    void setBack(PictureBack back);

    Services& services() { return m_services; }
    const ExportPreset& preset() const { return m_preset; }
    const ShareRequest& request() const { return m_request; }
    const std::filesystem::path& savedPath() const { return m_saved; }
    // A free, dated file name in `folder` ("brastel-2026-12-23-181502.png",
    // then "-2", "-3" … when taken).
    static std::filesystem::path datedName(const std::filesystem::path& folder, int64_t localUnixSeconds,
                                           std::string_view extension = ".png");

    // The objects that live as long as the panel (the share flow, the
    // capture hook, the share sheet's attachment).
    std::vector<std::shared_ptr<void>> m_keep;

    ui::TextView* m_pathText = nullptr;
    ui::TextView* m_sizeText = nullptr;

    void describe(nlohmann::json& out) const override;

private:
    // A preset button, drawn in the accent colour while `selected` holds.
    void option(std::string name, std::string word, ui::Vec2 at, float w, std::function<void()> press,
                std::function<bool()> selected);
    void showPreset();
    bool presetIsTakenPicture() const;
    ui::Task layerTask();
    void endLayers();

    Services m_services;
    ShareRequest m_request;
    PictureBack m_taken = PictureBack::With;
    ExportPreset m_preset;
    // The figure's bounds for "Figure alone", found once per opening of the
    // sheet (the scene behind it cannot change while it is open), so the size
    // shown is the picture's own, however far the figure reaches.
    std::optional<PixelRect> m_figureCrop;
    std::filesystem::path m_saved;
    LayerFormat m_layerFormat = LayerFormat::OpenRaster;
    std::unique_ptr<LayerExport> m_layerExport;
    std::filesystem::path m_savedLayers;
    std::string m_layerError;
    std::vector<std::pair<ui::ButtonView*, std::function<bool()>>> m_options;
};

} // namespace brastel::capture
