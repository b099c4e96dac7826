#include "browser/store_message_panel.h"

#include <algorithm>

#include "core/ui_sprites.h"
#include "platform/ui/image_view.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
namespace look = brastel::widget_look;

namespace {

constexpr float kCardW = 960, kCardH = 1000;
// The width the texts are held to, 20 inside either edge of the card: a
// longer title or a folder's name longer than a line (a word is never cut)
// is drawn smaller instead of past the card.
constexpr float kTextW = kCardW - 40;
// Characters per line at the message's and the detail's type sizes.
constexpr size_t kMessageWidth = 36, kDetailWidth = 44;

// The code point at `at` and its length in bytes.
char32_t codePointAt(std::string_view s, size_t at, size_t& length) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? c : c & (0x3F >> (length - 1));
    for (size_t k = 1; k < length && at + k < s.size(); ++k) cp = (cp << 6) | (s[at + k] & 0x3F);
    return cp;
}

// Japanese writes no spaces: a line may break after any of its characters
// (kana, kanji, full-width forms), though not before a closing mark.
bool isWide(char32_t cp) { return cp >= 0x3000; }
bool isClosingMark(char32_t cp) {
    return cp == U'、' || cp == U'。' || cp == U'」' || cp == U'』' || cp == U'）' || cp == U'：' || cp == U'！' ||
           cp == U'？' || cp == U')' || cp == U':';
}

// Columns a text takes: a wide character as much as two others, as drawn.
size_t columns(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0, len = 0; i < s.size(); i += len) n += isWide(codePointAt(s, i, len)) ? 2 : 1;
    return n;
}

// The end of the word that starts at `from`: after a space or a slash (so a
// path breaks between folders), or after a wide character and the closing
// marks that follow it. A word is never cut: a name stays whole.
size_t wordEnd(std::string_view para, size_t from) {
    size_t at = from, len = 0;
    while (at < para.size()) {
        const char32_t cp = codePointAt(para, at, len);
        at += len;
        if (cp == ' ' || cp == '/') return at;
        if (isWide(cp)) {
            size_t next = 0;
            while (at < para.size() && isClosingMark(codePointAt(para, at, next))) at += next;
            return at;
        }
    }
    return at;
}
} // namespace

std::string wrapLines(const std::string& text, size_t width) {
    std::string out, line;
    auto flush = [&] {
        if (!out.empty()) out += '\n';
        out += line;
        line.clear();
    };
    size_t start = 0;
    while (start <= text.size()) {
        const size_t nl = text.find('\n', start);
        const std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        size_t from = 0;
        while (from < para.size()) {
            const size_t end = wordEnd(para, from);
            std::string word = para.substr(from, end - from);
            from = end;
            if (!line.empty() && columns(line) + columns(word) > width + (word.back() == ' ' ? 1 : 0)) {
                while (!line.empty() && line.back() == ' ') line.pop_back();
                flush();
            }
            line += word;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        flush();
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

StoreMessagePanel::StoreMessagePanel(std::string name) : View(std::move(name)) {
    brastel::widgets::addDimBackdrop(*this);
    m_card = emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kCard);
    m_card->setSize(kCardW, kCardH);

    m_titleText = emplace<TextView>("m_titleText", "", 54, look::kInk);
    m_titleText->setBold(true);
    m_titleText->setPosition(0, kCardH / 2 - 90);
    m_titleText->setSize(kTextW, 90);
    m_msgText = emplace<TextView>("m_msgText", "", 42, look::kInk);
    m_msgText->setPosition(0, 150);
    m_detailText = emplace<TextView>("m_detailText", "", 34, look::kSoftInk);
    m_detailText->setPosition(0, -175);

    m_closeBtn = emplace<ButtonView>("hideStoreMsg", brastel::ui::Vec2{330, 120});
    m_closeBtn->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
    m_closeBtn->setLabel("OK", 46, look::kInk)->setBold(true);
    m_closeBtn->onPress = [this] { hidePanl(); };
    m_actionBtn = emplace<ButtonView>("onStoreMsgAction", brastel::ui::Vec2{460, 120});
    m_actionBtn->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
    m_actionBtn->setLabel("", 40, {1, 1, 1, 1})->setBold(true);
    m_actionBtn->onPress = [this] {
        std::function<void()> action = m_onAction;
        hidePanl();
        if (action) action();
    };
    setVisible(false);
}

void StoreMessagePanel::openPanl(const std::string& title, const std::string& message, const std::string& detail,
                                 const std::string& actionLabel, std::function<void()> onAction) {
    m_titleText->setText(title);
    const std::string body = wrapLines(message, kMessageWidth);
    const std::string small = detail.empty() ? std::string() : wrapLines(detail, kDetailWidth);
    m_msgText->setText(body);
    m_detailText->setText(small);
    // The card grows with its text, laid out from the top down.
    auto lines = [](const std::string& t) { return t.empty() ? 0.0f : float(std::count(t.begin(), t.end(), '\n') + 1); };
    const float msgH = lines(body) * 50, detailH = lines(small) * 40;
    const float cardH = 170 + msgH + (detailH > 0 ? detailH + 50 : 0) + 240;
    m_card->setSize(kCardW, cardH);
    // Each box a little taller than its lines, so that only a text too wide
    // for the card is drawn smaller.
    m_msgText->setSize(kTextW, msgH + 30);
    m_detailText->setSize(kTextW, detailH + 30);
    const float top = cardH / 2;
    m_titleText->setPosition(0, top - 85);
    m_msgText->setPosition(0, top - 170 - msgH / 2);
    m_detailText->setPosition(0, top - 170 - msgH - 50 - detailH / 2);
    m_onAction = std::move(onAction);
    const bool action = !actionLabel.empty();
    m_actionBtn->setVisible(action);
    m_actionBtn->setLabel(actionLabel, 40, {1, 1, 1, 1});
    const float y = -cardH / 2 + 100;
    m_closeBtn->setPosition(action ? -255 : 0, y);
    m_actionBtn->setPosition(165, y);
    show();
    bringToFront();
}

void StoreMessagePanel::hidePanl() {
    hide();
    // Also releases whatever the callback had captured, rather than holding it until the next
    // opening.
    m_onAction = nullptr;
}
