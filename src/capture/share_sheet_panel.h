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

#include "capture/picture_export.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/share_sheet.h"
#include "platform/ui/button_view.h"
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
    };

    explicit ShareSheetPanel(Services services);
    const char* typeName() const override { return "ShareSheet"; }

    // Shows the sheet for `request`; the presets start as the picture was
    // taken (the whole screen at 1 ×, transparent when the background is).
    bool open(const ShareRequest& request, PictureBack taken);
    void hidePanl();

    void onSavePicture();
    void onOpenPicture();
    void onCopyText();
    void setArea(PictureArea area);
    void setScale(int scale);
    void setBack(PictureBack back);

    Services& services() { return m_services; }
    const ExportPreset& preset() const { return m_preset; }
    const ShareRequest& request() const { return m_request; }
    const std::filesystem::path& savedPath() const { return m_saved; }
    // A free, dated file name in `folder` ("brastel-2026-12-23-181502.png",
    // then "-2", "-3" … when taken).
    static std::filesystem::path datedName(const std::filesystem::path& folder, int64_t localUnixSeconds);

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

    Services m_services;
    ShareRequest m_request;
    PictureBack m_taken = PictureBack::With;
    ExportPreset m_preset;
    std::filesystem::path m_saved;
    std::vector<std::pair<ui::ButtonView*, std::function<bool()>>> m_options;
};

} // namespace brastel::capture
