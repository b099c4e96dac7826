/*
 * Shows a short list of PNG pictures and hands the tapped one to m_onPick. The constructor builds
 * a fixed set of rows once; openPanl then refills m_files and matches rows, thumbnails and files
 * by index, hiding the rows left over. Thumbnails are cached by path in m_thumbnails, so opening
 * the panel again does not decode unchanged pictures. The panel starts hidden and shows itself at
 * the end of openPanl.
 */
#include "capture/picture_list_panel.h"

#include <algorithm>

#include "core/ui_sprites.h"
#include "platform/png_file.h"
#include "platform/ui/image_view.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

namespace brastel::capture {

namespace look = brastel::widget_look;

namespace {
constexpr float kSheetW = 960, kSheetH = 1400;
constexpr float kRowH = 165, kCellH = 150;
} // namespace

PictureListPanel::PictureListPanel() : View("m_pictureList") {
    brastel::widgets::addDimBackdrop(*this);
    auto* sheet = emplace<ui::ImageView>("m_back", ui_sprites::kPanelBack, look::kSheet);
    sheet->setSize(kSheetW, kSheetH);
    auto* title = emplace<ui::TextView>("m_titleText", "Open design from picture", 44, look::kInk);
    title->setBold(true);
    title->setPosition(-40, 610);
    m_folderText = emplace<ui::TextView>("m_folderText", "", 34, look::kSoftInk);
    m_folderText->setPosition(0, 535);
    auto* close = emplace<ui::ButtonView>("hidePanl", ui::Vec2{110, 110});
    close->setPosition(kSheetW / 2 - 80, 610);
    close->setBackground(ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {64, 64});
    close->onPress = [this] { hidePanl(); };
    for (int i = 0; i < kRows; ++i) {
        auto* cell = emplace<ui::ButtonView>("picture_" + std::to_string(i), ui::Vec2{820, kCellH});
        cell->setBackground(ui_sprites::kButtonBack, look::kAccent)->setSize(820, kCellH);
        cell->setIcon("ui/load", look::kWhiteInk, {56, 56})->setPosition(-350, 0);
        cell->setLabel("", 34, look::kWhiteInk)->setPosition(40, 0);
        // The picture itself where it can be read, in place of the icon.
        auto* thumb = cell->emplace<ui::ImageView>("m_thumb");
        thumb->setPosition(-340, 0);
        thumb->hide();
        // Pushed once per row, like the cell below, so m_thumbs[i] lies inside m_cells[i].
        m_thumbs.push_back(thumb);
        // Rows go downwards from y 410 in steps of 165, which puts the seventh at -580.
        cell->setPosition(0, 410 - kRowH * float(i));
        // The handler holds the row's index, not a path, so it picks whatever file the latest
        // openPanl put in that row.
        cell->onPress = [this, i] {
            if (size_t(i) >= m_files.size()) return;
            // A copy, because m_onPick may open the panel again, which clears m_files while the
            // path is still in use.
            const std::filesystem::path file = m_files[size_t(i)];
            hidePanl();
            if (m_onPick) m_onPick(file);
        };
        m_cells.push_back(cell);
    }
    m_nodataText = emplace<ui::TextView>("m_nodataText",
                                         "No pictures yet\n\nSave a picture from the share sheet:\nit carries the design "
                                         "and opens here.",
                                         42, look::kSoftInk);
    m_nodataText->setPosition(0, 100);
    setVisible(false);
}

std::vector<std::filesystem::path> PictureListPanel::picturesIn(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and what was found so far is returned. The increment sets ec anew, so a failed check of one
    // file does not stop the listing.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        std::string ext = p.extension().string();
        // The extension is compared in lower case, so "A.PNG" is listed too. tolower needs a value
        // in unsigned char range, hence the parameter's type.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        if (ext != ".png" || !it->is_regular_file(ec)) continue;
        found.push_back({it->last_write_time(ec), p});
    }
    // Equal times are ordered by path, so the order does not depend on how the folder is walked.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::filesystem::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

// Folders are taken in the order given, so an earlier one can fill all the rows before a later one
// is looked at; newest first holds within a folder, not across them. `extra` fills the rows that
// remain, and its paths must still be regular files.
void PictureListPanel::openPanl(const std::vector<std::filesystem::path>& folders,
                                const std::vector<std::filesystem::path>& extra) {
    m_files.clear();
    for (const auto& folder : folders)
        for (auto& p : picturesIn(folder))
            if (m_files.size() < size_t(kRows)) m_files.push_back(std::move(p));
    std::error_code ec;
    for (const auto& p : extra)
        if (m_files.size() < size_t(kRows) && std::filesystem::is_regular_file(p, ec)) m_files.push_back(p);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const bool used = i < m_files.size();
        m_cells[i]->setVisible(used);
        ui::SpriteRef thumb = used ? thumbnailOf(m_files[i]) : nullptr;
        if (thumb) {
            m_thumbs[i]->setSprite(thumb->path());
            // Scales the longer side to kThumbSide and keeps the proportions: 200 × 100 pixels
            // give k = 0.68 and a size of 136 × 68. Smaller pictures are enlarged the same way.
            const float k = kThumbSide / float(std::max(thumb->width(), thumb->height()));
            m_thumbs[i]->setSize(float(thumb->width()) * k, float(thumb->height()) * k);
        } else {
            m_thumbs[i]->clearSprite();
        }
        m_thumbs[i]->setVisible(thumb != nullptr);
        // The icon stands in where there is no thumbnail. It must be switched both ways, as the
        // row may have shown another picture before.
        if (m_cells[i]->icon()) m_cells[i]->icon()->setVisible(thumb == nullptr);
        if (used && m_cells[i]->label()) m_cells[i]->label()->setText(m_files[i].filename().string());
    }
    // Thumbnails of pictures no longer listed are let go.
    std::erase_if(m_thumbnails, [this](const auto& kv) {
        return std::find(m_files.begin(), m_files.end(), kv.first) == m_files.end();
    });
    m_folderText->setText(folders.empty() ? std::string() : folders.front().string());
    m_nodataText->setVisible(m_files.empty());
    show();
    bringToFront();
}

// m_files is left as it is, so listed() still gives the last list after closing.
void PictureListPanel::hidePanl() { hide(); }

// A cached entry counts while both the write time and the size match, so a file saved again under
// the same name gets a new thumbnail. If either cannot be read, the result is nullptr and the
// cache is not touched.
ui::SpriteRef PictureListPanel::thumbnailOf(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    const uintmax_t bytes = ec ? 0 : std::filesystem::file_size(file, ec);
    if (ec) return nullptr;
    if (auto it = m_thumbnails.find(file); it != m_thumbnails.end() && it->second.written == written &&
                                            it->second.bytes == bytes)
        return it->second.sprite;
    ui::SpriteRef sprite;
    const PngContent png = readPngThumbnail(file, kThumbPixels);
    if (png.ok() && !png.rgba.empty() && ui::spriteLoader()) {
        // A new key per thumbnail made: a view never keeps an older picture
        // that was cached under the same name.
        const std::string key = "picture-thumbnail/" + std::to_string(++m_thumbnailCount);
        sprite = ui::spriteLoader()->fromPixels(key, png.width, png.height, png.rgba.data());
    }
    // A null sprite is stored as well, so a file that gave no thumbnail is not decoded again while
    // it stays listed and unchanged.
    m_thumbnails[file] = {written, bytes, sprite};
    return sprite;
}

} // namespace brastel::capture
