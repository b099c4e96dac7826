// The title screen's language choice: a card over a dim backdrop with one
// button per language, each named in its own language, so a user who cannot
// read the current one still finds theirs. A choice is stored in the
// preferences and the title is built again in it.
#pragma once

#include <functional>
#include <string_view>

#include "platform/ui/button_view.h"

namespace brastel {

class LanguagePanel : public ui::View {
public:
    // Hidden until shown. `onChoose` gets the code of the tapped language.
    explicit LanguagePanel(std::function<void(std::string_view code)> onChoose);
    const char* typeName() const override { return "LanguagePanel"; }

    void open() { setVisible(true); }
    void close() { setVisible(false); }

private:
    std::function<void(std::string_view)> m_onChoose;
};

} // namespace brastel
