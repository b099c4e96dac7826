/*
 * Builds the login bonus, review and other-apps panels with their menu buttons, and the help and
 * store buttons of the title screen. The scene tree owns every view; the controller gets plain
 * pointers and callbacks that open the panels. Buttons that lead outside the app are shown
 * according to whether their link can be opened. The part editor and the menu columns must exist
 * before the panels are added, since wiring to a missing one is skipped.
 */
#include "engage/engage_panels.h"

#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "editor/go_main.h"
#include "editor/message_layer.h"
#include "editor/select_panel.h"
#include "engage/engage_look.h"
#include "engage/game_panel.h"
#include "engage/login_bonus_panel.h"
#include "engage/outbound_links.h"
#include "engage/review_panel.h"
#include "platform/ui/text_view.h"

namespace brastel::engage {

namespace {

namespace sprites = ui_sprites;
namespace look = engage_look;

template <class Panel>
Panel* addBelowMessages(go_Main& c, Scene& scene, std::unique_ptr<Panel> panel) {
    ui::View& root = scene.root();
    // Taken before the add, while the new panel is not yet among the root's children. The panel is
    // then moved to this index so that messages stay above it.
    const size_t at = editor::indexBelowMessages(c, root);
    Panel* raw = root.add(std::move(panel));
    raw->setSiblingIndex(at);
    return raw;
}

} // namespace

void addLoginBonusPanel(go_Main& c, Scene& scene) {
    SceneContext& context = scene.context();
    // The clock is read when the panel asks, not now. The context is held by reference and must
    // outlive the panel.
    auto* panel = addBelowMessages(c, scene, std::make_unique<obj_loginBonusPanel>([&context] { return context.now(); }));
    c.m_obj_loginBonusPanel = panel;
    c.m_openLoginBonusPanel = [panel] { panel->openPanl(); };
    // The part editor's cells ask the sequence whether a part is still
    // locked, and a tap on a locked one opens the panel.
    if (c.m_obj_selectPanel)
        c.m_obj_selectPanel->m_bonusLock = BonusLock{util_loginBonus::bonusItemChk, [panel] { panel->openPanl(); }};
}

void addReviewPanel(go_Main& c, Scene& scene) {
    SceneContext& context = scene.context();
    auto* panel = addBelowMessages(
        c, scene, std::make_unique<obj_reviewPanel>([&context] { openLink(context, Link::AppStore); }));
    c.m_obj_reviewPanel = panel;
    // A prompt whose answer could not open anything is not asked.
    c.m_showReviewPrompt = [panel] {
        // Checked at each request rather than once at setup; when the link cannot be opened the
        // request does nothing.
        if (isOpenable(Link::AppStore)) panel->showKetteiPanel();
    };
}

void addOtherAppsPanel(go_Main& c, Scene& scene) {
    // The panel is added even without menu columns; only the buttons below depend on them.
    c.m_obj_gamePanel = addBelowMessages(c, scene, std::make_unique<obj_gamePanel>(scene.context()));
    if (c.m_menuLeft) {
        auto* review = c.addMenuButton(go_Main::MenuColumn::Left, "onAppReview", "ui/like", "review",
                                       [&c] { c.onAppReview(); });
        showIfOpenable(*review, Link::AppStore);
        auto* app = c.addMenuButton(go_Main::MenuColumn::Left, "onAppLing", "ui/store", "new app",
                                    [&c] { c.onAppLing(); });
        showIfOpenable(*app, Link::MenuApp);
    }
    if (c.m_menuRight) {
        auto* games = c.addMenuButton(go_Main::MenuColumn::Right, "onGame", "ui/apps", "games", [&c] { c.onGame(); });
        // The panel is worth opening while one of its games can be reached.
        games->setVisible(isOpenable(Link::GameApp1) || isOpenable(Link::GameApp2) || isOpenable(Link::GameApp3) ||
                          isOpenable(Link::GameApp4));
    }
}

// The handlers come by value because they are moved into the buttons.
TitleLinks addTitleLinks(Scene& scene, TitleLinkHandlers h) {
    constexpr ui::Rgba kRoundTint{0.18f, 0.15f, 0.26f, 0.85f};
    ui::View& root = scene.root();
    TitleLinks out;

    auto* help = root.emplace<ui::ButtonView>("onHlp", ui::Vec2{150, 150});
    help->setBackground(sprites::kRoundButton, kRoundTint);
    help->setIcon("ui/help", look::kWhite, {84, 84});
    help->onPress = std::move(h.onHlp);
    showIfOpenable(*help, Link::Help);
    out.help = help;

    // Three small store buttons along the bottom edge, after their caption.
    auto* apps = root.emplace<ui::View>("m_appLinks");
    apps->emplace<ui::TextView>("m_appLinksCaption", "More games", 34, ui::Rgba{1, 1, 1, 0.75f})->setPosition(-300, 0);
    struct Entry {
        const char* name;
        std::function<void()>* press;
        Link link;
    };
    // The entries point into `h`, so that the loop can move each handler out of it.
    const Entry entries[] = {
        {"onAppLing", &h.onAppLing, Link::TitleApp1},
        {"onAppLing2", &h.onAppLing2, Link::TitleApp2},
        {"onAppLing3", &h.onAppLing3, Link::TitleApp3},
    };
    // Button centres fall at -90, 80 and 250: a width of 150 plus a gap of 20.
    float x = -90;
    bool any = false;
    for (const Entry& e : entries) {
        auto* b = apps->emplace<ui::ButtonView>(e.name, ui::Vec2{150, 84});
        b->setBackground(sprites::kButtonBack, kRoundTint)->setSize(150, 84);
        b->setIcon("ui/store", look::kWhite, {48, 48})->setPosition(-34, 0);
        // The distance from the start of the array gives the labels 1, 2 and 3.
        b->setLabel(std::to_string(&e - entries + 1), 36, look::kWhite)->setPosition(28, 0);
        b->onPress = std::move(*e.press);
        b->setPosition(x, 0);
        showIfOpenable(*b, e.link);
        // Read after showIfOpenable() has set the button's visibility. With no button showing, the
        // whole row is hidden, so the caption never stands alone.
        any = any || b->isVisible();
        x += 170;
    }
    apps->setVisible(any);
    out.apps = apps;
    return out;
}

// The origin is the screen's centre with y upwards. At a visible height of 1920 the row sits at
// -960 + 66 = -894, which leaves 24 below its 84-high buttons. A null view is skipped.
void TitleLinks::layout(ui::Vec2 visible, float cornerX, float cornerY) const {
    if (help) help->setPosition(-cornerX, cornerY);
    if (apps) apps->setPosition(0, -visible.y / 2 + 66);
}

} // namespace brastel::engage
