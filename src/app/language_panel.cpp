/*
 * Builds the language card once, in the constructor: a title and a column of buttons, sized from
 * the number of languages. A tap hides the panel first and then passes that button's language code
 * to the callback.
 */
#include "app/language_panel.h"

#include <string>

#include "core/ui_sprites.h"
#include "platform/i18n.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"

namespace brastel {

namespace look = widget_look;

// The highlight and the translated title are fixed here from the language current at construction;
// open() refreshes neither.
LanguagePanel::LanguagePanel(std::function<void(std::string_view)> onChoose)
    : View("obj_languagePanel"), m_onChoose(std::move(onChoose)) {
    // Added before the card so the card lies over it and, by blocking input, keeps its own taps
    // from cancelling.
    widgets::addDimCancel(*this, [this] { close(); });
    constexpr float kRow = 150;
    const float count = static_cast<float>(std::size(i18n::kLanguages));
    const float cardH = 240 + count * kRow;
    auto* card = emplace<ui::ImageView>("m_back", ui_sprites::kPanelBack, look::kCard);
    card->setSize(760, cardH);
    card->setBlocksInput(true);

    auto* title = emplace<ui::TextView>("m_title", tr("Language"), 60, look::kInk);
    title->setBold(true);
    title->setSize(680, 90);
    title->setPosition(0, cardH / 2 - 100);

    // With two languages the card is 540 high, so the rows sit at 50 and -100.
    float y = cardH / 2 - 220;
    for (const i18n::Language& l : i18n::kLanguages) {
        const bool current = l.code == i18n::language();
        auto* b = emplace<ui::ButtonView>("onLanguage_" + std::string(l.code), ui::Vec2{560, 120});
        b->setPosition(0, y);
        b->setBackground(ui_sprites::kButtonBack, current ? look::kAccent : look::kQuiet);
        b->setLabel(std::string(l.name), 48, current ? look::kWhiteInk : look::kInk)->setBold(current);
        const std::string code(l.code);
        b->onPress = [this, code] {
            close();
            if (m_onChoose) m_onChoose(code);
        };
        y -= kRow;
    }
    setVisible(false);
}

} // namespace brastel
