/*
 * Connects the share button and menu entry to a capture, the capture to the desktop sheet, and a
 * saved picture back to the editor. A press runs the share flow, whose request comes back through
 * the desktop share sheet's handler and opens the panel. In the other direction the picture list
 * and the picture named at startup both end in openDesignPicture. The panel owns the camera, the
 * flow and the attachment, while buttons and handlers only point at them. A startup picture must
 * be set before addSharePanels runs, which looks for it once.
 */
#include "capture/share_panels.h"

#include <utility>

#include "browser/select_data_panel.h"
#include "capture/capcamera.h"
#include "capture/picture_design.h"
#include "capture/picture_list_panel.h"
#include "capture/share_flow.h"
#include "capture/share_sheet_panel.h"
#include "core/msg_panel.h"
#include "core/settings.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "platform/desktop_share_sheet.h"
#include "platform/log.h"
#include "platform/util.h"
#include "widgets/editor_look.h"

namespace brastel::capture {

namespace {

namespace look = brastel::editor_look;

// A function-local static is built on first use, so the path can be stored before any scene
// exists.
std::optional<std::filesystem::path>& pictureToOpen() {
    static std::optional<std::filesystem::path> p;
    return p;
}

// The background panel's transparent choice.
bool transparentBackground(const MainSceneHost& c) { return c.isToumei(); }

// What the screen shows behind the figure: the background panel's layers,
// without the checkerboard that stands for transparency on screen only.
std::vector<ui::View*> backgroundLayers(const MainSceneHost& c) {
    std::vector<ui::View*> layers;
    const MainSceneHost::Views v = c.views();
    if (!v.backdrop) return layers;
    // With no transparency view the comparison never matches and every child is kept.
    for (const auto& layer : v.backdrop->children())
        if (layer.get() != v.transparency) layers.push_back(layer.get());
    return layers;
}

// Built anew on each call, so a drawing sees the layers and the transparent choice of that moment.
// With three layers behind the figure, backdrop lists three either way, and background lists three
// or, when transparent is chosen, none.
PictureScene pictureScene(const MainSceneHost& c, const Scene& scene) {
    PictureScene p;
    p.backdrop = backgroundLayers(c);
    if (!transparentBackground(c)) p.background.assign(p.backdrop.begin(), p.backdrop.end());
    p.figure = {c.views().figureStage};
    p.scaler = scene.scaler();
    p.screen = scene.context().screen;
    p.backColour = scene.backgroundColour();
    return p;
}

// The handlers hold `flow` by reference, so it must outlive both buttons; the sheet's m_keep holds
// it.
void addShareButtons(MainSceneHost& c, ShareFlow& flow) {
    // The menu's share, below the right column's other entries.
    c.addMenuButton(MainSceneHost::MenuColumn::Right, "onShare2", "ui/share", "share", [&flow] { flow.onShare2(); });
    // The preview's share sits above the bar's right end.
    auto* preview = c.views().previewControls->emplace<ui::ButtonView>("onShare", ui::Vec2{130, 130});
    preview->setBackground(ui_sprites::kRoundButton, look::kAccentTint)->setSize(130, 130);
    preview->setIcon("ui/share", look::kInk, {70, 70});
    preview->setPosition(434, 170);
    preview->onPress = [&flow] { flow.onShare(); };
}

} // namespace

void setPictureToOpen(std::optional<std::filesystem::path> png) { pictureToOpen() = std::move(png); }

// The design is read and checked before a view is touched, which is why a failure can return with
// the editor as it was.
bool openDesignPicture(MainSceneHost& c, const std::filesystem::path& png) {
    util::showAppXLog("openDesignPicture " + png.string());
    const PictureDesign design = readPictureDesign(png);
    if (!design.ok()) {
        // The detail goes to the log alone; the user sees just the message.
        logWarning("cannot open a design from " + png.string() + ": " + design.message +
                   (design.detail.empty() ? "" : " (" + design.detail + ")"));
        if (obj_msgPanel* messages = c.views().messages) messages->openPanl(design.message);
        return false;
    }
    const MainSceneHost::Views v = c.views();
    if (v.savedDesigns) v.savedDesigns->hide();
    if (v.figure) v.figure->showPanel2(design.record);
    c.onPREVIEWBtn2();
    return true;
}

void addSharePanels(MainSceneHost& c, Scene& scene) {
    SceneContext& ctx = scene.context();
    c.appUrl = appSettings().appUrl;
    // Null when the scene's share sheet is of another kind: the panel then gets no desktop, and no
    // request handler is attached below.
    auto* desktopSheet = dynamic_cast<DesktopShareSheet*>(ctx.shareSheet);
    const int64_t fallbackNow = 0;

    ShareSheetPanel::Services services;
    services.capture = ctx.capture;
    services.desktop = desktopSheet ? &desktopSheet->desktop() : nullptr;
    services.clipboard = ctx.clipboard;
    services.scene = [&c, &scene] { return pictureScene(c, scene); };
    // Runs when a picture is written, so the chunks describe the design and the time of that
    // picture, not of this setup.
    services.chunks = [&ctx] { return liveDesignChunks(ctx.clock ? ctx.now() : 0); };
    services.now = [&ctx, fallbackNow] { return ctx.clock ? ctx.now() : fallbackNow; };
    services.scheduler = ctx.scheduler;
    // Taken before the sheet is added, so the sheet itself does not count. If it is 5, the sheet
    // goes to 5 and the picture list to 6.
    const size_t at = c.indexBelowMessages();
    // Passed as a copy, because the camera and the flow below still need `services.chunks`.
    auto* sheet = scene.root().add(std::make_unique<ShareSheetPanel>(services));
    sheet->setSiblingIndex(at);

    auto camera = std::make_shared<capcamera>(
        *ctx.capture, ctx.services->dataDir->pathOf(kPictureFile), [&c, &scene] { return pictureScene(c, scene); },
        services.chunks);
    auto flow = std::make_shared<ShareFlow>(c, *camera, [&c] { return transparentBackground(c); }, services.chunks,
                                            sheet->owner());
    // The flow refers to the camera, and the host's handlers hold a bare pointer to the flow, so
    // both have to stay alive with the sheet.
    sheet->m_keep = {camera, flow};
    c.m_shareHandlers = {[f = flow.get()] { f->onShare(); }, [f = flow.get()] { f->onShare2(); },
                         [f = flow.get()] { f->EndCapture(); }, [f = flow.get()] { f->onTest(); }};
    if (desktopSheet) {
        sheet->m_keep.push_back(desktopSheet->attach([sheet, desktopSheet, &c](const ShareRequest& r) {
            // The desktop may have been swapped (a headless run's) since.
            sheet->services().desktop = &desktopSheet->desktop();
            return sheet->open(r, transparentBackground(c) ? PictureBack::Transparent : PictureBack::With);
        }));
    }
    addShareButtons(c, *flow);

    // "Open design from picture…" under the saved-design browser's sheet.
    auto* list = scene.root().add(std::make_unique<PictureListPanel>());
    list->setSiblingIndex(at + 1);
    // The result can be dropped: a failure has already been shown in the message panel.
    list->m_onPick = [&c](const std::filesystem::path& p) { openDesignPicture(c, p); };
    if (obj_selectDataPanel* browser = c.views().savedDesigns) {
        auto* open = browser->emplace<ui::ButtonView>("onOpenDesignPicture", ui::Vec2{640, 84});
        open->setBackground(ui_sprites::kButtonBack, look::kNavTint)->setSize(640, 84);
        open->setIcon("ui/load", look::kWhite, {48, 48})->setPosition(-270, 0);
        open->setLabel("Open design from picture\xE2\x80\xA6", 34, look::kWhite)->setPosition(20, 0);
        open->setPosition(0, -905);
        // The folder is asked for at each press, since the sheet's desktop can be replaced.
        // Without a desktop the list is still offered the last captured picture.
        open->onPress = [list, sheet, &ctx] {
            std::vector<std::filesystem::path> folders;
            if (Desktop* d = sheet->services().desktop) folders.push_back(d->picturesFolder());
            list->openPanl(folders, {ctx.services->dataDir->pathOf(kPictureFile)});
        };
    }

    // A picture named on the command line opens once the scene has started.
    if (pictureToOpen())
        ctx.scheduler->nextFrame(sheet->owner(), [&c] {
            // The exchange empties the slot, so a later start of the scene does not open the same
            // picture again.
            if (auto png = std::exchange(pictureToOpen(), std::nullopt)) openDesignPicture(c, *png);
        });
}

} // namespace brastel::capture
