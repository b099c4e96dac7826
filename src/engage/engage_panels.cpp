/*
 * Builds the engagement panels into a scene and connects each one to whatever opens it. The
 * main-scene functions move a new panel into the scene root, which then owns it, and hand the host
 * callbacks or menu buttons that keep only the raw pointer, so these stay usable only as long as
 * the panel is in the tree. The title function builds plain buttons instead and returns pointers
 * to them, which layout() positions later. Which link buttons show is settled once, while the
 * scene is being built.
 */
#include "engage/engage_panels.h"

#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "engage/engage_look.h"
#include "engage/game_panel.h"
#include "engage/login_bonus_panel.h"
#include "engage/outbound_links.h"
#include "engage/review_panel.h"
#include "platform/ui/text_view.h"
#include "platform/util.h"

namespace brastel::engage {

namespace {

namespace sprites = ui_sprites;
namespace look = engage_look;

using MenuColumn = MainSceneHost::MenuColumn;

template <class Panel>
Panel* addBelowMessages(MainSceneHost& host, Scene& scene, std::unique_ptr<Panel> panel) {
    ui::View& root = scene.root();
    // The index is taken before the panel joins the root, so the panel itself is not counted in
    // it.
    const size_t at = host.indexBelowMessages();
    Panel* raw = root.add(std::move(panel));
    raw->setSiblingIndex(at);
    return raw;
}

// The menu's outbound links, each opened only on the user's press.
void onGame(obj_gamePanel& panel) {
    util::showAppXLog("onGame");
    panel.openPanel();
}

void onAppReview(const SceneContext& context) {
    util::showAppXLog("onAppReview");
    openLink(context, Link::AppStore);
}

void onAppLing(const SceneContext& context) {
    util::showAppXLog("onAppLing");
    openLink(context, Link::MenuApp);
}

} // namespace

void addLoginBonusPanel(MainSceneHost& host, Scene& scene) {
    SceneContext& context = scene.context();
    // The clock callback keeps a reference to the scene's context, so the context has to outlive
    // the panel.
    auto* panel =
        addBelowMessages(host, scene, std::make_unique<obj_loginBonusPanel>([&context] { return context.now(); }));
    host.m_openLoginBonusPanel = [panel] { panel->openPanl(); };
    // The part editor's cells ask the sequence whether a part is still
    // locked, and a tap on a locked one opens the panel.
    host.setBonusLock(BonusLock{util_loginBonus::bonusItemChk, [panel] { panel->openPanl(); }});
}

void addReviewPanel(MainSceneHost& host, Scene& scene) {
    SceneContext& context = scene.context();
    auto* panel = addBelowMessages(
        host, scene, std::make_unique<obj_reviewPanel>([&context] { openLink(context, Link::AppStore); }));
    // A prompt whose answer could not open anything is not asked.
    host.m_showReviewPrompt = [panel] {
        // The address is tested at each request to show the prompt, not when the panel is wired,
        // so the setting's value at that moment decides.
        if (isOpenable(Link::AppStore)) panel->showKetteiPanel();
    };
}

void addOtherAppsPanel(MainSceneHost& host, Scene& scene) {
    SceneContext& context = scene.context();
    auto* panel = addBelowMessages(host, scene, std::make_unique<obj_gamePanel>(context));
    // A menu column is optional: without it the panel is still added, but gets no button there.
    // The checks come first because the pointer addMenuButton returns is used straight away.
    if (host.hasMenuColumn(MenuColumn::Left)) {
        auto* review = host.addMenuButton(MenuColumn::Left, "onAppReview", "ui/like", "review",
                                          [&context] { onAppReview(context); });
        showIfOpenable(*review, Link::AppStore);
        auto* app = host.addMenuButton(MenuColumn::Left, "onAppLing", "ui/store", "new app",
                                       [&context] { onAppLing(context); });
        showIfOpenable(*app, Link::MenuApp);
    }
    if (host.hasMenuColumn(MenuColumn::Right)) {
        auto* games = host.addMenuButton(MenuColumn::Right, "onGame", "ui/apps", "games", [panel] { onGame(*panel); });
        // The panel is worth opening while one of its games can be reached.
        games->setVisible(isOpenable(Link::GameApp1) || isOpenable(Link::GameApp2) || isOpenable(Link::GameApp3) ||
                          isOpenable(Link::GameApp4));
    }
}

// The handlers arrive by value so that each can be moved into its button. The entries table points
// into this local copy, which lives until the function returns.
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
    const Entry entries[] = {
        {"onAppLing", &h.onAppLing, Link::TitleApp1},
        {"onAppLing2", &h.onAppLing2, Link::TitleApp2},
        {"onAppLing3", &h.onAppLing3, Link::TitleApp3},
    };
    // The buttons sit at x = -90, 80 and 250; being 150 wide at a pitch of 170, they leave gaps of
    // 20.
    float x = -90;
    bool any = false;
    for (const Entry& e : entries) {
        auto* b = apps->emplace<ui::ButtonView>(e.name, ui::Vec2{150, 84});
        b->setBackground(sprites::kButtonBack, kRoundTint)->setSize(150, 84);
        b->setIcon("ui/store", look::kWhite, {48, 48})->setPosition(-34, 0);
        // The label is the entry's position plus one, giving 1, 2 and 3. This needs the loop
        // variable to be a reference into the array, since the address of a copy would make the
        // subtraction meaningless.
        b->setLabel(std::to_string(&e - entries + 1), 36, look::kWhite)->setPosition(28, 0);
        b->onPress = std::move(*e.press);
        b->setPosition(x, 0);
        showIfOpenable(*b, e.link);
        any = any || b->isVisible();
        // The step is taken for a hidden button too, so the others keep their places. When none of
        // the three can be opened, the whole row goes, caption included.
        x += 170;
    }
    apps->setVisible(any);
    out.apps = apps;
    return out;
}

// Positions count from the screen's centre: with a visible height of 1920 the row lands at y =
// -894, which is 66 above the bottom edge. A pointer that was never filled in is skipped.
void TitleLinks::layout(ui::Vec2 visible, float cornerX, float cornerY) const {
    if (help) help->setPosition(-cornerX, cornerY);
    if (apps) apps->setPosition(0, -visible.y / 2 + 66);
}

} // namespace brastel::engage
