#include "capture/share_sheet_panel.h"

#include <cstdlib>
#include <ctime>

#include <nlohmann/json.hpp>

#include "widgets/widget_look.h"
#include "core/ui_sprites.h"
#include "platform/ui/image_view.h"
#include "platform/util.h"
#include "widgets/modal_backdrop.h"

namespace brastel::capture {

namespace look = brastel::widget_look;
using ui::ButtonView;
using ui::ImageView;
using ui::TextView;

namespace {

constexpr float kSheetW = 940;
constexpr float kSheetH = 1440;
constexpr ui::Rgba kOff{0.64f, 0.60f, 0.70f, 1};

// The folder as the user knows it: the home folder written "~".
std::string shownFolder(const std::filesystem::path& folder) {
    const char* home = std::getenv("HOME");
    const std::string f = folder.string();
    if (home && *home) {
        const std::string h = std::filesystem::path(home).lexically_normal().string();
        if (f == h) return "~";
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

ShareSheetPanel::ShareSheetPanel(Services services) : View("m_shareSheet"), m_services(std::move(services)) {
    brastel::widgets::addDimBackdrop(*this);
    auto* sheet = emplace<ImageView>("m_back", ui_sprites::kPanelBack, look::kSheet);
    sheet->setSize(kSheetW, kSheetH);

    auto* title = emplace<TextView>("m_titleText", "Share your design", 58, look::kInk);
    title->setBold(true);
    title->setPosition(0, 580);
    auto* close = emplace<ButtonView>("hidePanl", ui::Vec2{110, 110});
    close->setPosition(kSheetW / 2 - 85, 580);
    close->setBackground(ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {64, 64});
    close->onPress = [this] { hidePanl(); };

    caption(*this, "m_areaCaption", "Picture", 470);
    option("onAreaScreen", "Whole screen", {-200, 390}, 380, [this] { setArea(PictureArea::Screen); },
           [this] { return m_preset.area == PictureArea::Screen; });
    option("onAreaFigure", "Figure alone", {200, 390}, 380, [this] { setArea(PictureArea::Figure); },
           [this] { return m_preset.area == PictureArea::Figure; });

    caption(*this, "m_scaleCaption", "Size", 280);
    float x = -270;
    for (int scale : kExportScales) {
        option("onScale" + std::to_string(scale), std::to_string(scale) + " \xC3\x97", {x, 200}, 250,
               [this, scale] { setScale(scale); }, [this, scale] { return m_preset.scale == scale; });
        x += 270;
    }
    m_sizeText = caption(*this, "m_sizeText", "", 125);

    caption(*this, "m_backCaption", "Background", 40);
    option("onBackWith", "With background", {-200, -40}, 380, [this] { setBack(PictureBack::With); },
           [this] { return m_preset.back == PictureBack::With; });
    option("onBackClear", "Transparent", {200, -40}, 380, [this] { setBack(PictureBack::Transparent); },
           [this] { return m_preset.back == PictureBack::Transparent; });

    auto action = [this](const char* name, const char* icon, const char* word, float y, std::function<void()> press) {
        auto* b = emplace<ButtonView>(name, ui::Vec2{700, 120});
        b->setBackground(ui_sprites::kButtonBack, look::kAccent)->setSize(700, 120);
        b->setIcon(icon, look::kWhiteInk, {64, 64})->setPosition(-280, 0);
        b->setLabel(word, 44, look::kWhiteInk);
        b->setPosition(0, y);
        b->onPress = std::move(press);
    };
    action("onSavePicture", "ui/save", "Save picture\xE2\x80\xA6", -200, [this] { onSavePicture(); });
    action("onOpenPicture", "ui/preview", "Open picture", -350, [this] { onOpenPicture(); });
    action("onCopyText", "ui/share", "Copy text and link", -500, [this] { onCopyText(); });

    m_pathText = emplace<TextView>("m_pathText", "", 34, look::kSoftInk);
    m_pathText->setPosition(0, -630);
    showPreset();
    setVisible(false);
}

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
    m_preset = ExportPreset{PictureArea::Screen, 1, taken};
    m_saved.clear();
    m_pathText->setText("");
    showPreset();
    show();
    return true;
}

void ShareSheetPanel::hidePanl() { hide(); }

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

void ShareSheetPanel::showPreset() {
    for (auto& [button, selected] : m_options)
        if (button->background()) button->background()->setTint(selected() ? look::kAccent : kOff);
    const ui::IntSize screen = m_services.scene ? m_services.scene().screen : ui::IntSize{0, 0};
    const std::string area = m_preset.area == PictureArea::Figure ? "up to " : "";
    m_sizeText->setText(area + std::to_string(screen.w * m_preset.scale) + " \xC3\x97 " +
                        std::to_string(screen.h * m_preset.scale) + " pixels");
}

bool ShareSheetPanel::presetIsTakenPicture() const {
    return m_preset == ExportPreset{PictureArea::Screen, 1, m_taken};
}

std::filesystem::path ShareSheetPanel::datedName(const std::filesystem::path& folder, int64_t localUnixSeconds) {
    // The stamp is already local wall-clock time, so it is printed as is.
    const std::time_t t = static_cast<std::time_t>(localUnixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
    const std::string base = std::string("brastel-") + stamp;
    std::filesystem::path p = folder / (base + ".png");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(p, ec) && n < 1000; ++n) p = folder / (base + "-" + std::to_string(n) + ".png");
    return p;
}

void ShareSheetPanel::onSavePicture() {
    util::showAppXLog("onSavePicture");
    if (!m_services.desktop || m_request.image.empty()) return;
    const std::filesystem::path folder = m_services.desktop->picturesFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path target = datedName(folder, m_services.now ? m_services.now() : 0);
    std::string error;
    bool ok = false;
    if (presetIsTakenPicture()) {
        // The picture as shared is already on disk: copy it aside and
        // rename it into place, so the folder never shows half a file.
        std::filesystem::path part = target;
        part += ".part";
        ok = std::filesystem::copy_file(m_request.image, part, std::filesystem::copy_options::overwrite_existing, ec);
        if (ok) std::filesystem::rename(part, target, ec);
        ok = ok && !ec;
        if (!ok) {
            error = ec.message();
            std::filesystem::remove(part, ec);
        }
    } else if (m_services.capture && m_services.scene) {
        ok = exportPicture(*m_services.capture, m_services.scene(), m_preset, target,
                           m_services.chunks ? m_services.chunks() : std::vector<PngText>{}, &error);
    }
    if (!ok) {
        util::showAppXLog("save picture: " + error);
        m_pathText->setText("The picture could not be saved in\n" + folder.string() + "\n(" + error + ")");
        return;
    }
    m_saved = target;
    m_pathText->setText("Saved as " + target.filename().string() + "\nin " + shownFolder(folder));
}

void ShareSheetPanel::onOpenPicture() {
    util::showAppXLog("onOpenPicture");
    if (!m_services.desktop) return;
    const std::filesystem::path file = m_saved.empty() ? m_request.image : m_saved;
    if (file.empty()) return;
    std::string error;
    if (!m_services.desktop->openFile(file, &error)) m_pathText->setText("No picture viewer could be started");
}

void ShareSheetPanel::onCopyText() {
    util::showAppXLog("onCopyText");
    if (!m_services.clipboard) return;
    const std::string text = m_request.url.empty() ? m_request.text : m_request.text + " " + m_request.url;
    m_pathText->setText(m_services.clipboard->setText(text) ? "Text and link copied" : "The clipboard cannot be used");
}

void ShareSheetPanel::describe(nlohmann::json& out) const {
    View::describe(out);
    out["area"] = m_preset.area == PictureArea::Figure ? "figure" : "screen";
    out["scale"] = m_preset.scale;
    out["transparent"] = m_preset.back == PictureBack::Transparent;
    out["image"] = m_request.image.string();
    out["saved"] = m_saved.string();
}

} // namespace brastel::capture
