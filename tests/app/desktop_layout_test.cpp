// The main scene's layouts: a landscape window shows the figure large beside
// the editor column (a wide window once kept a phone-sized column, the
// figure no bigger than on a phone, the menus at the far edges); a portrait
// one keeps the editor under the figure; the tutorial's highlights and
// cards follow either.
#include <algorithm>
#include <string>

#include "app_fixture.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "editor/ttr_steps.h"
#include "platform/sdl/sdl_screenshot.h"

namespace brastel::testing {
namespace {

class MainLayout : public HeadlessApp {
protected:
    void openMain(ui::IntSize size) {
        launch(size, BRASTEL_TEST_ASSET_DIR);
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
        ASSERT_EQ(sceneName(), "S_Main");
    }
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    // The rows of the drawn frame in which the figure shows: those that
    // change when the figure's stage is hidden.
    int figureRows() {
        shell->draw();
        SDL_Surface* with = SDL_DuplicateSurface(surface);
        main().m_figureStage->hide();
        shell->draw();
        int first = -1, last = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; x += 2) {
                const SDL_Color a = sdl::surfacePixel(with, x, y), b = sdl::surfacePixel(surface, x, y);
                if (a.r != b.r || a.g != b.g || a.b != b.b) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        SDL_FreeSurface(with);
        main().m_figureStage->show();
        return first < 0 ? 0 : last - first + 1;
    }
};

// World rectangle of a view's own area.
ui::Rect bounds(const ui::View& v) {
    const ui::Rect r = v.localRect();
    const ui::Vec2 a = v.localToWorld({r.x, r.y}), b = v.localToWorld({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
bool overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(MainLayout, LandscapeShowsTheFigureLargeBesideTheEditor) {
    struct Case {
        ui::IntSize size;
        bool desktop;
        float minShare; // of the window's height the figure fills
    } cases[] = {
        {{1280, 720}, true, 0.8f},
        {{1920, 1080}, true, 0.8f},
        {{1280, 990}, true, 0.55f},
        {{540, 960}, false, 0.45f},
        {{360, 640}, false, 0.45f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.w) + "x" + std::to_string(c.size.h));
        openMain(c.size);
        EXPECT_EQ(main().desktop(), c.desktop);
        const float share = float(figureRows()) / float(c.size.h);
        EXPECT_GE(share, c.minShare);
        const ui::Rect editor = bounds(*main().m_obj_selectPanel->m_area);
        const ui::Rect menuLeft = bounds(*view("m_saveBtn")), menuRight = bounds(*view("m_networkBtn"));
        if (c.desktop) {
            // Side by side, the menus beside what they act on and clear of
            // the editor, everything on the screen.
            EXPECT_GT(editor.x, main().m_figureStage->worldPosition().x);
            EXPECT_FALSE(overlap(menuRight, editor));
            EXPECT_LT(menuLeft.x + menuLeft.w, main().m_figureStage->worldPosition().x);
            const ui::Vec2 visible = shell->scene()->visibleCanvas();
            EXPECT_LE(editor.x + editor.w, visible.x / 2);
            EXPECT_GE(editor.y, -visible.y / 2);
        } else {
            // Portrait as it always was: the editor across the bottom, under
            // the figure.
            EXPECT_FLOAT_EQ(main().m_obj_selectPanel->position().x, 0);
            EXPECT_FLOAT_EQ(main().m_figureStage->position().x, 0);
        }
        // Preview shows the figure in the middle on any screen; leaving it
        // puts the figure back beside the editor.
        const ui::Vec3 editing = main().m_figureStage->position();
        main().onPREVIEWBtn();
        EXPECT_FLOAT_EQ(main().m_figureStage->position().x, 0);
        main().onBackPREVIEWBtn();
        EXPECT_EQ(main().m_figureStage->position(), editing);
        closeApp();
        resetProcessState();
        prefs().setInt(pref_keys::kTtrEnd, 2);
    }
}

// Each highlight covers its control and each card stays on screen, off the
// highlight, through the whole walk-through, on both layouts.
TEST_F(MainLayout, TheTutorialFollowsEitherLayout) {
    for (ui::IntSize size : {ui::IntSize{1280, 720}, ui::IntSize{540, 960}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        prefs().setInt(pref_keys::kTtrEnd, 0);
        launch(size, BRASTEL_TEST_ASSET_DIR);
        run({"wait 0.3", "tap onStart", "wait 0.5"});
        ASSERT_EQ(sceneName(), "S_Main");
        const auto steps = editor::ttrSteps();
        int shownSteps = 0;
        for (size_t guard = 0; guard < steps.size() + 5; ++guard) {
            ui::View* panel = view("obj_ttrPanel");
            if (!panel || !panel->shownInHierarchy()) break;
            const editor::TtrStep* step = nullptr;
            ui::View* highlight = nullptr;
            for (const editor::TtrStep& s : steps)
                for (const auto& child : panel->children())
                    if (child->name() == s.highlight && child->isVisible()) step = &s, highlight = child.get();
            ASSERT_NE(highlight, nullptr) << "no highlight shown";
            ++shownSteps;
            const ui::Rect hole = bounds(*highlight);
            if (ui::View* control = shell->scene()->root().find(editor::ttrControlPath(*step));
                control && control->shownInHierarchy()) {
                const ui::Vec2 c = control->worldPosition();
                EXPECT_TRUE(hole.contains(c)) << step->highlight << " misses its control";
            }
            const ui::Rect card = bounds(*view("m_ttrCard/m_ttrCardBack"));
            const ui::Vec2 visible = shell->scene()->visibleCanvas();
            EXPECT_FALSE(overlap(card, hole)) << step->highlight;
            EXPECT_GE(card.x, -visible.x / 2) << step->highlight;
            EXPECT_LE(card.x + card.w, visible.x / 2) << step->highlight;
            const std::string tap = "tap obj_ttrPanel/" + std::string(step->highlight);
            const auto r = driver->run(tap);
            ASSERT_EQ(r.status, HeadlessDriver::Status::Ok) << r.message;
            run({"wait 0.8"});
        }
        EXPECT_GE(shownSteps, int(steps.size()) - 2);
        EXPECT_FALSE(view("obj_ttrPanel")->shownInHierarchy()) << "the walk-through ends";
        closeApp();
        resetProcessState();
    }
}

} // namespace
} // namespace brastel::testing
