#include "browser/file_path_panel.h"

#include "browser/store_message_panel.h"
#include "core/ui_sprites.h"
#include "platform/ui/image_view.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;

namespace {
constexpr float kCardW = 960, kCardH = 700;
constexpr size_t kPathWidth = 40; // characters per line of the path

// The path's lines as wrapLines() breaks them, with a line longer than
// `width` characters (a folder's name that wrapLines() keeps whole) cut
// every `width` characters: in the field every character of a typed path
// stays in sight.
std::string cutLongLines(const std::string& wrapped, size_t width) {
    std::string out;
    size_t column = 0;
    for (char c : wrapped) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (c == '\n') {
            column = 0;
        } else if (!continuation && column++ == width) {
            out += '\n';
            column = 1;
        }
        out += c;
    }
    return out;
}
} // namespace

obj_filePathPanel::obj_filePathPanel(std::string name) : View(std::move(name)) {
    brastel::widgets::addDimBackdrop(*this);
    emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard)->setSize(kCardW, kCardH);
    m_titleText = emplace<TextView>("m_titleText", "", 54, look::kInk);
    m_titleText->setBold(true);
    m_titleText->setPosition(0, kCardH / 2 - 85);
    m_titleText->setSize(kCardW - 40, 90);
    auto* hint = emplace<TextView>("m_hintText", "Type the file's path, then press OK.", 34, look::kSoftInk);
    hint->setPosition(0, kCardH / 2 - 165);
    hint->setSize(kCardW - 40, 60);
    auto* field = emplace<ImageView>("m_field", brastel::ui_sprites::kPanelBack, look::kCell);
    field->setSize(kCardW - 80, 220);
    field->setPosition(0, 10);
    m_pathText = emplace<TextView>("m_pathText", "", 36, look::kInk);
    m_pathText->setPosition(0, 10);
    // Inside the field: a folder's name longer than a line, which is never
    // cut, draws the path smaller instead of past the card's edges.
    m_pathText->setSize(kCardW - 120, 200);

    auto* cancel = emplace<ButtonView>("hideFilePath", UiVec2{330, 120});
    cancel->setPosition(-190, -kCardH / 2 + 100);
    cancel->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    cancel->setLabel("Cancel", 46, look::kInk);
    cancel->onPress = [this] { hideFilePath(); };
    auto* ok = emplace<ButtonView>("doFilePath", UiVec2{330, 120});
    ok->setPosition(190, -kCardH / 2 + 100);
    ok->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
    ok->setLabel("OK", 46, look::kWhiteInk)->setBold(true);
    ok->onPress = [this] { doFilePath(); };
    setVisible(false);
}

void obj_filePathPanel::openPanl(const std::string& title, const std::string& path,
                                 std::function<void(std::filesystem::path)> done) {
    m_titleText->setText(title);
    m_path = path;
    m_done = std::move(done);
    showPath();
    show();
    bringToFront();
}

void obj_filePathPanel::doFilePath() {
    // The callback leaves m_done before it runs, so it may open this card again: the new callback
    // and the shown card are not undone afterwards.
    auto done = std::move(m_done);
    m_done = nullptr;
    hide();
    if (done) done(std::filesystem::path(m_path));
}

void obj_filePathPanel::hideFilePath() {
    m_done = nullptr;
    hide();
}

// One control character rejects the whole input, so a pasted text with a tab in it adds nothing.
// The cast matters where char is signed: the bytes of "é" would be negative and count as below
// 0x20.
void obj_filePathPanel::typeText(const std::string& utf8) {
    for (char c : utf8) {
        // Line breaks and other control characters have no place in a path.
        if (static_cast<unsigned char>(c) < 0x20) return;
    }
    m_path += utf8;
    showPath();
}

void obj_filePathPanel::backspace() {
    // Drop the last code point, not just its last byte.
    while (!m_path.empty() && (static_cast<unsigned char>(m_path.back()) & 0xC0) == 0x80) m_path.pop_back();
    // For "é", bytes C3 A9, the loop removed A9 and this removes C3. An empty path stays empty.
    if (!m_path.empty()) m_path.pop_back();
    showPath();
}

void obj_filePathPanel::showPath() {
    m_pathText->setText(cutLongLines(wrapLines(m_path, kPathWidth), kPathWidth) + "|");
}
