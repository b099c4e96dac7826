// The login bonus and other-apps panels drawn with the real artwork: the
// granted step's picture and check mark show, the countdown shows no
// picture but a gift; the version prompt with its links. The frames are kept in the build folder (pictures/), where the
// docs' screenshots come from.
#include "engage_fixture.h"

#include <filesystem>

#include "platform/ui/image_view.h"

using namespace brastel;
using brastel::testing::EngageApp;

namespace {

class BonusPictures : public EngageApp {
protected:
    // The app as launch() starts it, with the artwork the build drew.
    void launchWithArtwork() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        shell = std::make_unique<AppShell>(renderer, nullptr, BRASTEL_ASSET_DIR, audio, brastel::services());
        ASSERT_TRUE(shell->start());
        driver = std::make_unique<HeadlessDriver>(*shell, services->clock());
    }
    // The drawn colour at a point of a view (its centre by default).
    SDL_Color colourAt(const char* name, ui::Vec2 local = {0, 0}) {
        shell->draw();
        const ui::Vec2 p = shell->canvasToPixel(view(name)->worldTransform().apply(local));
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const uint8_t*>(surface->pixels) + int(p.y) * surface->pitch + int(p.x) * 4;
        return {px[0], px[1], px[2], px[3]};
    }
    static bool greenish(SDL_Color c) { return c.g > c.r + 40 && c.g > c.b + 40; }
    // The bonus pictures sit on a blue disk; the countdown's gift is gold.
    static bool blueish(SDL_Color c) { return c.b > c.r + 40; }
    void keep(const char* file) {
        const std::filesystem::path dir = std::filesystem::path(BRASTEL_PICTURE_DIR);
        std::filesystem::create_directories(dir);
        run({("screenshot " + (dir / file).string()).c_str()});
    }
};

TEST_F(BonusPictures, GrantAndCountdownAsDrawn) {
    launchWithArtwork();
    enterMainAt(kStart);
    enterMainAt(kStart + 86400); // a second grant: two check marks
    ASSERT_TRUE(bonusShown());
    keep("login-bonus-grant.png");
    // Above the middle, clear of the part itself.
    const ui::Vec2 disk{-40, 110};
    EXPECT_TRUE(blueish(colourAt("obj_loginBonusPanel/m_itemImg", disk))) << "the step's picture is drawn";
    EXPECT_TRUE(greenish(colourAt("obj_loginBonusPanel/m_chkArr/chk_2")));

    run({"tap obj_loginBonusPanel/hidePanl"});
    setClock(kStart + 86400 + 5 * 3600 + 17 * 60 + 42);
    main().m_openLoginBonusPanel(); // what a locked part's tap opens
    run({"expect-text obj_loginBonusPanel/m_expText \"Please wait\\nuntil the next login bonus\\n18:42:18\""});
    keep("login-bonus-countdown.png");
    EXPECT_FALSE(blueish(colourAt("obj_loginBonusPanel/m_itemImg", disk))) << "no step's picture while counting down";
    EXPECT_TRUE(greenish(colourAt("obj_loginBonusPanel/m_chkArr/chk_2")));
    EXPECT_FALSE(greenish(colourAt("obj_loginBonusPanel/m_chkArr/chk_3")));

    run({"tap obj_loginBonusPanel/hidePanl", "tap onGame"});
    keep("other-apps.png");
    run({"tap obj_gamePanel/hidePanel"});
    main().m_openVersionPrompt();
    run({"expect-shown newVarAppPael/m_linkRow/goShop", "expect-shown newVarAppPael/m_linkRow/goNews"});
    keep("version-prompt.png");
}

} // namespace
