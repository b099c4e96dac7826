// "Open design from picture…": the newest PNG pictures of the user's
// pictures folder (and the last shared picture), one per row with the
// picture's thumbnail and its name; a tap opens the design the picture
// carries. Rows are "picture_<i>": the browser's
// "cell_<i>" stay the only cells of the scene, so their paths stay unique.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/button_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"

namespace brastel::capture {

class PictureListPanel final : public ui::View {
public:
    static constexpr int kRows = 7;

    PictureListPanel();
    const char* typeName() const override { return "PictureList"; }

    // Lists the pictures of `folders` (newest first, at most kRows) and shows
    // the panel.
    void openPanl(const std::vector<std::filesystem::path>& folders, const std::vector<std::filesystem::path>& extra);
    void hidePanl();

    std::function<void(const std::filesystem::path&)> m_onPick;
    const std::vector<std::filesystem::path>& listed() const { return m_files; }

    // The PNG files directly in `folder`, newest first.
    static std::vector<std::filesystem::path> picturesIn(const std::filesystem::path& folder);

    // Longer side of a row's thumbnail, in canvas units, and of the pixels
    // it is made from (twice that, for a sharp thumbnail on large screens).
    static constexpr float kThumbSide = 136;
    static constexpr int kThumbPixels = 200;

private:
    // The thumbnail of `file`, made once per version of the file; nullptr
    // when it cannot be read as a PNG.
    ui::SpriteRef thumbnailOf(const std::filesystem::path& file);
    struct Thumbnail {
        std::filesystem::file_time_type written;
        uintmax_t bytes = 0;
        ui::SpriteRef sprite;
    };
    std::map<std::filesystem::path, Thumbnail> m_thumbnails;
    int m_thumbnailCount = 0;
    std::vector<std::filesystem::path> m_files;
    std::vector<ui::ButtonView*> m_cells;
    std::vector<ui::ImageView*> m_thumbs;
    ui::TextView* m_nodataText = nullptr;
    ui::TextView* m_folderText = nullptr;
};

} // namespace brastel::capture
