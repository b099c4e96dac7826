// The login bonus panel of the main scene: grants the next of the eight
// bonus parts when its day has come, or says how long until it does. It shows
// the new part's picture, its text, the eight parts with a check mark on each
// one granted, and a close button.
#pragma once

#include "platform/i18n.h"
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/button_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "shared/util_login_bonus.h"

class pref_selectItemPanel;

class obj_loginBonusPanel : public brastel::ui::View {
public:
    static constexpr const char* kGrantText = N_("You can now use new parts");
    static constexpr const char* kWaitText = N_("Please wait\nuntil the next login bonus\n{1}");

    // Hidden until opened. `now` gives the local unix seconds.
    explicit obj_loginBonusPanel(std::function<int64_t()> now);
    const char* typeName() const override { return "LoginBonusPanel"; }

    // Grants the next step when at least kGrantAfter seconds have passed
    // since the last grant, else counts down to it; then shows the panel.
    void openPanl();
    // The close button.
    void hidePanl();

    // The countdown text for `elapsed` seconds since the last grant: the
    // wait text and the rest of the day as H:MM:SS (more than 24 hours when
    // the clock was set back before the last grant).
    static std::string waitText(int64_t elapsed);

    brastel::ui::TextView* m_expText = nullptr;
    brastel::ui::ImageView* m_itemImg = nullptr;
    // A wrapped gift in the picture's place while counting down.
    brastel::ui::View* m_waitImg = nullptr;
    // One per step, in step order.
    std::array<brastel::ui::View*, util_loginBonus::BONUSCNT> m_chkArr{};
    std::array<pref_selectItemPanel*, util_loginBonus::BONUSCNT> m_pref_selectItemPanelArr{};

private:
    void showChecks();

    std::function<int64_t()> m_now;
};
