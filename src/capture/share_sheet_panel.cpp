/*
 * Builds the desktop share sheet and carries out what its buttons ask for. Opening it stores the
 * request and resets the preset; each choice then changes one setting and goes through showPreset,
 * which recolours the options and works out the size shown. A picture is saved within the button
 * press, by copying the one already taken when the choices still match it and by drawing a new one
 * otherwise. Layers are drawn by a task over several frames, and m_layerExport is both that work
 * and the sign that it is running. Results and errors end up in the text at the bottom.
 */
#include "capture/share_sheet_panel.h"

#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "core/settings.h"
#include "core/ui_sprites.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/util.h"
#include "shared/design_links.h"
#include "storage/design_record.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

namespace brastel::capture {

namespace look = brastel::widget_look;
using ui::ButtonView;
using ui::ImageView;
using ui::TextView;

namespace {

// Positions on the sheet are offsets from its centre. The close button is at 940 / 2 - 85 = 385
// and 110 wide, so it ends at 440, 30 inside the edge at 470.
constexpr float kSheetW = 940;
constexpr float kSheetH = 1640;
// Tint of an option that is not chosen.
constexpr ui::Rgba kOff{0.64f, 0.60f, 0.70f, 1};

// The folder as the user knows it: the home folder written "~".
std::string shownFolder(const std::filesystem::path& folder) {
    const char* home = std::getenv("HOME");
    const std::string f = folder.string();
    // Without a HOME the folder is shown in full.
    if (home && *home) {
        const std::string h = std::filesystem::path(home).lexically_normal().string();
        if (f == h) return "~";
        // The slash test keeps a longer name that merely starts alike: with the home "/home/user",
        // "/home/user/Pictures" becomes "~/Pictures", but "/home/user2/Pictures" stays whole.
        if (f.size() > h.size() && f.compare(0, h.size(), h) == 0 && f[h.size()] == '/') return "~" + f.substr(h.size());
    }
    return f;
}

TextView* caption(ui::View& parent, const char* name, const char* text, float y) {
    auto* t = parent.emplace<TextView>(name, text, 36, look::kSoftInk);
    t->setPosition(0, y);
    return t;
}

} // namespace

// Everything is placed once here, and later calls change only tints, texts and visibility. The
// scene callback, if given, must already work now, because showPreset calls it at the end.
ShareSheetPanel::ShareSheetPanel(Services services) : View("m_shareSheet"), m_services(std::move(services)) {
    brastel::widgets::addDimBackdrop(*this);
    auto* sheet = emplace<ImageView>("m_back", ui_sprites::kPanelBack, look::kSheet);
    sheet->setSize(kSheetW, kSheetH);

    auto* title = emplace<TextView>("m_titleText", "Share your design", 58, look::kInk);
    title->setBold(true);
    title->setPosition(0, 680);
    auto* close = emplace<ButtonView>("hidePanl", ui::Vec2{110, 110});
    close->setPosition(kSheetW / 2 - 85, 680);
    close->setBackground(ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {64, 64});
    close->onPress = [this] { hidePanl(); };

    caption(*this, "m_areaCaption", N_("Picture"), 570);
    option("onAreaScreen", N_("Whole screen"), {-200, 490}, 380, [this] { setArea(PictureArea::Screen); },
           [this] { return m_preset.area == PictureArea::Screen; });
    option("onAreaFigure", N_("Figure alone"), {200, 490}, 380, [this] { setArea(PictureArea::Figure); },
           [this] { return m_preset.area == PictureArea::Figure; });

    caption(*this, "m_scaleCaption", N_("Size"), 380);
    // Buttons 250 wide at steps of 270 leave a gap of 20; three of them stand at -270, 0 and 270,
    // centred on the sheet.
    float x = -270;
    for (int scale : kExportScales) {
        option("onScale" + std::to_string(scale), std::to_string(scale) + " \xC3\x97", {x, 300}, 250,
               [this, scale] { setScale(scale); }, [this, scale] { return m_preset.scale == scale; });
        x += 270;
    }
    m_sizeText = caption(*this, "m_sizeText", "", 225);

    caption(*this, "m_backCaption", N_("Background"), 140);
    option("onBackWith", N_("With background"), {-200, 60}, 380, [this] { setBack(PictureBack::With); },
           [this] { return m_preset.back == PictureBack::With; });
    option("onBackClear", N_("Transparent"), {200, 60}, 380, [this] { setBack(PictureBack::Transparent); },
           [this] { return m_preset.back == PictureBack::Transparent; });

    caption(*this, "m_layersCaption", N_("Layers"), -40);
    // The layer format is not part of the preset, but its buttons sit in the same option list and
    // are recoloured with the rest.
    option("onLayersOra", N_("OpenRaster"), {-200, -120}, 380, [this] { setLayerFormat(LayerFormat::OpenRaster); },
           [this] { return m_layerFormat == LayerFormat::OpenRaster; });
    option("onLayersZip", N_("PNG files"), {200, -120}, 380, [this] { setLayerFormat(LayerFormat::PngZip); },
           [this] { return m_layerFormat == LayerFormat::PngZip; });

    auto action = [this](const char* name, const char* icon, const char* word, ui::Vec2 at, float w,
                         std::function<void()> press) {
        auto* b = emplace<ButtonView>(name, ui::Vec2{w, 120});
        b->setBackground(ui_sprites::kButtonBack, look::kAccent)->setSize(w, 120);
        // A half-width button has a smaller icon at its edge and its word
        // beside it.
        const bool half = w < 500;
        b->setIcon(icon, look::kWhiteInk, half ? ui::Vec2{52, 52} : ui::Vec2{64, 64})
            ->setPosition(half ? -w / 2 + 42 : -280, 0);
        // The word's box is centred where the word is and reaches from the
        // icon's edge as far to the other side, so a longer word of another
        // language shrinks or wraps beside the icon instead of over it.
        constexpr float kWordX = 24;
        TextView* label = b->setLabel(word, half ? 38 : 44, look::kWhiteInk);
        // For a width of 380 the icon is centred at -148 and ends at -122. The word at 24 then has
        // 146 to each side, a box 292 wide that ends at 170, inside the button's edge at 190. A
        // wide button's word gets 2 * 236 = 472.
        label->setPosition(half ? kWordX : 0, 0);
        // A wide button's icon stands at -280, 64 wide: its word keeps 12
        // clear of it on either side of the centre.
        label->setSize(half ? 2 * (kWordX - (-w / 2 + 42 + 26)) : 2 * (280 - 32 - 12), 120);
        b->setPosition(at.x, at.y);
        b->onPress = std::move(press);
    };
    action("onSavePicture", "ui/save", N_("Save picture\xE2\x80\xA6"), {-200, -270}, 380, [this] { onSavePicture(); });
    action("onSaveLayers", "ui/save", N_("Save layers\xE2\x80\xA6"), {200, -270}, 380, [this] { onSaveLayers(); });
    action("onOpenPicture", "ui/preview", N_("Open picture"), {0, -410}, 700, [this] { onOpenPicture(); });
    action("onCopyText", "ui/share", N_("Copy text and link"), {0, -550}, 700, [this] { onCopyText(); });

    m_pathText = emplace<TextView>("m_pathText", "", 34, look::kSoftInk);
    m_pathText->setPosition(0, -690);
    // Inside the sheet's margins: a long folder or a longer translation is
    // drawn smaller or on more lines instead of past the sheet's edges.
    m_pathText->setSize(kSheetW - 40, 230);
    // Has to come after the options and m_sizeText exist, since it writes to both.
    showPreset();
    setVisible(false);
}

// The button belongs to the view tree and m_options keeps a plain pointer to it. `selected` is
// asked again at each showPreset, so no button stores its own state.
void ShareSheetPanel::option(std::string name, std::string word, ui::Vec2 at, float w, std::function<void()> press,
                             std::function<bool()> selected) {
    auto* b = emplace<ButtonView>(std::move(name), ui::Vec2{w, 100});
    b->setBackground(ui_sprites::kButtonBack, kOff)->setSize(w, 100);
    b->setLabel(std::move(word), 38, look::kWhiteInk);
    b->setPosition(at.x, at.y);
    b->onPress = std::move(press);
    m_options.push_back({b, std::move(selected)});
}

bool ShareSheetPanel::open(const ShareRequest& request, PictureBack taken) {
    m_request = request;
    m_taken = taken;
    // The same values that presetIsTakenPicture compares with, so a save without any change copies
    // the taken picture. The layer format is left alone and carries over from the last opening.
    m_preset = ExportPreset{PictureArea::Screen, 1, taken};
    // The figure may have been edited since the last opening, so its old bounds must go before
    // showPreset runs.
    m_figureCrop.reset();
    m_saved.clear();
    m_pathText->setText("");
    showPreset();
    show();
    return true;
}

void ShareSheetPanel::hidePanl() {
    // Closing the sheet gives up a layered export being drawn: the design
    // may be edited again once the sheet is gone, and the layers would no
    // longer be of one design. Its work files go with it.
    if (m_layerExport) {
        // The layer task finds the pointer empty when it next resumes and ends without calling
        // endLayers, so no outcome is reported.
        m_layerExport.reset();
        m_pathText->setText("");
    }
    hide();
}

void ShareSheetPanel::setArea(PictureArea area) {
    m_preset.area = area;
    showPreset();
}

void ShareSheetPanel::setScale(int scale) {
    m_preset.scale = scale;
    showPreset();
}

void ShareSheetPanel::setBack(PictureBack back) {
    m_preset.back = back;
    showPreset();
}

// Has to follow each change to the preset or the layer format, because the tints and the size text
// are not updated anywhere else.
void ShareSheetPanel::showPreset() {
    for (auto& [button, selected] : m_options)
        if (button->background()) button->background()->setTint(selected() ? look::kAccent : kOff);
    // Without a scene the size reads 0 × 0.
    ui::IntSize size = m_services.scene ? m_services.scene().screen : ui::IntSize{0, 0};
    if (m_preset.area == PictureArea::Figure && m_services.scene && m_services.capture) {
        // The bounds are looked for when the figure is first chosen, then reused for every scale.
        // If none are found, the screen's size stays in the text and the next call looks again.
        if (!m_figureCrop) m_figureCrop = figureBounds(*m_services.capture, m_services.scene());
        if (m_figureCrop) size = {m_figureCrop->w, m_figureCrop->h};
    }
    // A figure crop of 300 by 500 at scale 2 is shown as 600 × 1000.
    m_sizeText->setText(fill(tr("{1} \xC3\x97 {2} pixels"),
                             {std::to_string(size.w * m_preset.scale), std::to_string(size.h * m_preset.scale)}));
}

// Compares values, not whether a button was pressed: going to another scale and back makes it true
// again.
bool ShareSheetPanel::presetIsTakenPicture() const {
    return m_preset == ExportPreset{PictureArea::Screen, 1, m_taken};
}

// Names are only checked, not reserved; the file appears when the caller writes it.
std::filesystem::path ShareSheetPanel::datedName(const std::filesystem::path& folder, int64_t localUnixSeconds,
                                                 std::string_view extension) {
    // The stamp is already local wall-clock time, so it is printed as is.
    const std::time_t t = static_cast<std::time_t>(localUnixSeconds);
    // gmtime_r adds no zone offset, which would otherwise be applied twice. A time of 0, used when
    // there is no clock, gives "brastel-1970-01-01-000000".
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
    const std::string base = std::string("brastel-") + stamp;
    const std::string ext(extension);
    std::filesystem::path p = folder / (base + ext);
    std::error_code ec;
    // If the plain name and "-2" exist, the result is "-3"; counting goes no further than "-999".
    // An error from exists counts as a free name.
    for (int n = 2; std::filesystem::exists(p, ec) && n < 1000; ++n) p = folder / (base + "-" + std::to_string(n) + ext);
    return p;
}

void ShareSheetPanel::onSavePicture() {
    util::showAppXLog("onSavePicture");
    // A picture is not saved while layers are being drawn, nor before a request has brought an
    // image.
    if (!m_services.desktop || m_request.image.empty() || m_layerExport) return;
    const std::filesystem::path folder = m_services.desktop->picturesFolder();
    std::error_code ec;
    // The result is not looked at here: whether the save worked is decided by the copy or the
    // export that follows.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = datedName(folder, m_services.now ? m_services.now() : 0);
    std::string error;
    bool ok = false;
    if (presetIsTakenPicture()) {
        // The picture as shared is already on disk: copy it aside and
        // rename it into place, so the folder never shows half a file.
        std::filesystem::path part = target;
        part += ".part";
        // Overwriting lets a ".part" left by an earlier attempt be replaced.
        ok = std::filesystem::copy_file(m_request.image, part, std::filesystem::copy_options::overwrite_existing, ec);
        if (ok) std::filesystem::rename(part, target, ec);
        // The copy has set `ok` already; `ec` now tells whether the rename worked too.
        ok = ok && !ec;
        if (!ok) {
            // The message must be read first, since remove puts its own result into `ec`.
            error = ec.message();
            std::filesystem::remove(part, ec);
        }
    } else if (m_services.capture && m_services.scene) {
        // Any other preset is drawn from the scene as it is now, with fresh chunks, instead of
        // being made from the taken picture.
        ok = exportPicture(*m_services.capture, m_services.scene(), m_preset, target,
                           m_services.chunks ? m_services.chunks() : std::vector<PngText>{}, &error);
    }
    if (!ok) {
        util::showAppXLog("save picture: " + error);
        // m_saved is not touched on failure, so "Open picture" still opens the last one that was
        // saved, or the shared one.
        m_pathText->setText(fill(tr("The picture could not be saved in\n{1}\n({2})"), {folder.string(), error}));
        return;
    }
    // Keeps the full path for onOpenPicture; only the text shortens the folder.
    m_saved = target;
    m_pathText->setText(fill(tr("Saved as {1}\nin {2}"), {target.filename().string(), shownFolder(folder)}));
}

// An export already running keeps the format it was started with.
void ShareSheetPanel::setLayerFormat(LayerFormat format) {
    m_layerFormat = format;
    showPreset();
}

// The chosen format travels in the file name: its extension goes into the dated name, and
// saveLayers reads the format back from it.
void ShareSheetPanel::onSaveLayers() {
    util::showAppXLog("onSaveLayers");
    if (!m_services.desktop || m_layerExport) return;
    const std::filesystem::path folder = m_services.desktop->picturesFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string error;
    if (!saveLayers(datedName(folder, m_services.now ? m_services.now() : 0, extensionOf(m_layerFormat)), &error))
        util::showAppXLog("save layers: " + error);
}

// Returns true once the export has started, not when the file is complete; savingLayers turns
// false at the end, and savedLayers or layerError then holds the outcome.
bool ShareSheetPanel::saveLayers(const std::filesystem::path& target, std::string* error) {
    // Each refusal goes through here, so the stored error, the sheet's text and the caller's
    // `error` agree.
    auto failed = [&](std::string why) {
        m_layerError = why;
        m_pathText->setText(
            fill(tr("The layers could not be saved in\n{1}\n({2})"), {target.parent_path().string(), why}));
        // Moved from last, because the two uses above still need the text.
        if (error) *error = std::move(why);
        return false;
    };
    // A second start is refused and leaves the running export alone.
    if (m_layerExport) return failed(tr("layers are being saved already"));
    const std::optional<LayerFormat> format = layerFormatFor(target);
    if (!format) return failed(tr("the file name must end in .ora or .zip"));
    // The scheduler is required as well, because the drawing is done by layerTask, not in this
    // call.
    if (!m_services.capture || !m_services.scene || !m_services.scheduler) return failed(tr("nothing can be drawn here"));
    // Filled once at the start, so choosing another area or size while the layers are drawn does
    // not mix two presets in one file.
    LayerExportInput in;
    in.scene = m_services.scene();
    in.preset = m_preset;
    in.format = *format;
    in.target = target;
    in.design = recordFromLiveDesign();
    in.unixtime = int32_t(m_services.now ? m_services.now() : 0);
    in.appUrl = appSettings().appUrl;
    // The design's own page, when this process knows it to be shared.
    if (const std::string& host = appSettings().DATA_HOSTURL; !host.empty())
        if (const std::optional<int64_t> infoNo = sharedNumberOf(in.design)) in.sharedLink = designPageUrl(host, *infoNo);
    std::string why;
    m_layerExport = LayerExport::begin(*m_services.capture, std::move(in), &why);
    if (!m_layerExport) return failed(why);
    // Cleared only after a successful start: a refused one keeps the path of the last layers
    // saved.
    m_layerError.clear();
    m_savedLayers.clear();
    // m_layerExport must be set by now, as the task's loop ends at once when it is empty. The task
    // is started under the panel's own owner.
    m_services.scheduler->start(owner(), layerTask());
    return true;
}

// A step that returns true has work left. False means finished or failed, and endLayers tells the
// two apart.
ui::Task ShareSheetPanel::layerTask() {
    ui::Scheduler& scheduler = *m_services.scheduler;
    const double started = scheduler.now();
    // Each pass draws for one step's time, then lets a frame be drawn; the
    // export is gone when the sheet was closed meanwhile.
    while (m_layerExport && m_layerExport->step(kLayerStepSeconds)) {
        // A short export shows just its result, without a flash of percentages. The value is cut,
        // not rounded: a progress of 0.425 reads 42 %.
        if (scheduler.now() - started >= kLayerProgressAfter)
            m_pathText->setText(fill(tr("Saving layers\xE2\x80\xA6 {1} %"),
                                     {std::to_string(int(m_layerExport->progress() * 100))}));
        // hidePanl can run during this wait and drop the export, so the loop tests the pointer
        // again before using it.
        co_await ui::nextFrame();
    }
    // Still set means the export ended by itself; empty means the sheet was closed.
    if (m_layerExport) endLayers();
}

void ShareSheetPanel::endLayers() {
    // Moving it out first makes savingLayers false, so another save can start whatever the
    // outcome. `target` below refers into the export, which `done` keeps alive until the return.
    const std::unique_ptr<LayerExport> done = std::move(m_layerExport);
    const std::filesystem::path& target = done->target();
    if (done->failed()) {
        util::showAppXLog("save layers: " + done->error());
        m_layerError = done->error();
        m_pathText->setText(
            fill(tr("The layers could not be saved in\n{1}\n({2})"), {target.parent_path().string(), done->error()}));
        return;
    }
    // Set on success alone; after a failure it stays empty, as saveLayers cleared it at the start.
    m_savedLayers = target;
    m_pathText->setText(fill(tr("Saved {1} layers as {2}\nin {3}"), {std::to_string(done->layersWritten()),
                                                                    target.filename().string(),
                                                                    shownFolder(target.parent_path())}));
}

void ShareSheetPanel::onOpenPicture() {
    util::showAppXLog("onOpenPicture");
    if (!m_services.desktop) return;
    // Prefers the copy saved since the sheet was opened and falls back to the picture that was
    // shared. Saved layers are not considered.
    const std::filesystem::path file = m_saved.empty() ? m_request.image : m_saved;
    if (file.empty()) return;
    std::string error;
    if (!m_services.desktop->openFile(file, &error)) m_pathText->setText("No picture viewer could be started");
}

void ShareSheetPanel::onCopyText() {
    util::showAppXLog("onCopyText");
    if (!m_services.clipboard) return;
    // Text and link are joined by one space; without a link the text is copied alone, with no
    // space after it.
    const std::string text = m_request.url.empty() ? m_request.text : m_request.text + " " + m_request.url;
    m_pathText->setText(m_services.clipboard->setText(text) ? "Text and link copied" : "The clipboard cannot be used");
}

// Adds the sheet's choices and results to what the base view reports. "saved" is an empty string
// until a picture has been saved in this opening, while "savedLayers" keeps its path across
// openings.
void ShareSheetPanel::describe(nlohmann::json& out) const {
    View::describe(out);
    out["area"] = m_preset.area == PictureArea::Figure ? "figure" : "screen";
    out["scale"] = m_preset.scale;
    out["transparent"] = m_preset.back == PictureBack::Transparent;
    out["image"] = m_request.image.string();
    out["saved"] = m_saved.string();
    out["layerFormat"] = m_layerFormat == LayerFormat::OpenRaster ? "ora" : "zip";
    out["savingLayers"] = m_layerExport != nullptr;
    out["savedLayers"] = m_savedLayers.string();
}

} // namespace brastel::capture
