// The face scene through the headless app: its modes, the steps with their
// limits, the colour buttons and picker, the mirrored right eye and eyebrow,
// one marked cell per pick, and Back to the main scene on the slot the user
// left, with the figure's mirroring and the face changes.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "core/color_rgba.h"
#include "editor/go_face.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "platform/png_file.h"
#include "platform/ui/image_view.h"
#include "shared/select_item_panel.h"

namespace brastel::testing {
namespace {

// Scripted taps drive the face scene, and each effect is checked in two places: the live FaceSlot
// data behind util_ItemInfo and the views drawn from it. The slots go by code: 400 mouth, 401
// eyes, 402 eyebrows, 403 skin. The tapped tab picks the slot that the step, colour and item
// buttons then change, so a test taps its tab before anything else. The slots are shared by both
// scenes, which is how the main scene comes to show the face edits, while a controller reference
// belongs to the scene it was taken from and is fetched anew after a scene change.
class FaceScene : public HeadlessApp {
protected:
    // The app from the title to the face scene, its picker connected.
    void openFace() {
        launch();
        // The last wait matters for more than the scene change: the picker is connected only a
        // moment after the scene starts, and a pick sent before that is lost. Tests that call this
        // can pick a colour at once.
        run({"wait 0.3", "tap onStart", "wait 0.3", "tap obj_loginBonusPanel/hidePanl", "tap m_bodyColBtn", "wait 0.2", "expect-scene S_Face"});
    }
    // Looks up the current scene's controller on every call, so it follows a scene change. It must
    // be called only while S_Face is showing, since the result is dereferenced unchecked.
    go_Face& face() const { return *shell->scene()->controllerAs<go_Face>(); }
    // Taps one by one and stops at the first tap that fails, with the driver's message. The ASSERT
    // leaves only this helper, so the calling test still goes on to its own checks.
    void tapTimes(const std::string& name, int times) {
        for (int i = 0; i < times; ++i) {
            const auto r = driver->run("tap " + name);
            ASSERT_EQ(r.status, HeadlessDriver::Status::Ok) << name << ": " << r.message;
        }
    }
    // A name that finds no view counts as not shown, so an expectation of false also holds for a
    // view that does not exist.
    bool shown(const char* name) const {
        ui::View* v = view(name);
        return v && v->shownInHierarchy();
    }
};

// Returns a reference to the live slot: writing through it edits the design, and a test that wants
// a value from before a step has to copy it.
FaceSlot& part(int code) { return util_ItemInfo::face(code); }

TEST_F(FaceScene, StartsOnSkinWithOneColourAndNoSteps) {
    openFace();
    EXPECT_EQ(face().m_selectMode, 403);
    EXPECT_TRUE(shown("m_colorBtn1"));
    EXPECT_FALSE(shown("m_colorBtn2"));
    for (const char* b : {"m_zoomBtnH", "m_upBtn", "m_leftBtn", "m_lRoBtn"}) EXPECT_FALSE(shown(b)) << b;
    EXPECT_EQ(face().cells().size(), 0u) << "the skin strip holds only the spacer";
}

// Each mode's strip, colour buttons (default design) and step buttons.
TEST_F(FaceScene, ModesShowTheirStripColoursAndSteps) {
    openFace();
    struct Case {
        const char* tab;
        int code;
        size_t cells;
        int colours;
        bool vertical, horizontal; // sizes and up/down; left/right and turns
    } cases[] = {
        {"selectMode2", 400, 3, 2, true, false},
        {"selectMode3", 401, 4, 4, true, true},
        {"selectMode4", 402, 3, 1, true, true},
        {"selectMode1", 403, 0, 1, false, false},
    };
    // Skin comes last although the scene opens on it, so its row checks that the strip and the
    // buttons of the earlier modes are taken away again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        run({("tap " + std::string(c.tab)).c_str()});
        EXPECT_EQ(face().m_selectMode, c.code);
        EXPECT_EQ(face().cells().size(), c.cells);
        // The spacer takes a place in the grid beside the cells: the mouth's 3 cells need a count
        // of 4, and the empty skin strip still needs 1.
        EXPECT_EQ(face().m_grid->constraintCount(), int(c.cells) + 1);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(shown(("m_colorBtn" + std::to_string(k)).c_str()), k <= c.colours) << "button " << k;
        }
        for (const char* b : {"m_zoomBtnH", "m_pannBtnH", "m_zoomBtnW", "m_pannBtnW", "m_upBtn", "m_downBtn"})
            EXPECT_EQ(shown(b), c.vertical) << b;
        for (const char* b : {"m_leftBtn", "m_rightBtn", "m_lRoBtn", "m_rLoBtn"}) EXPECT_EQ(shown(b), c.horizontal) << b;
        for (pref_selectItemPanel* cell : face().cells()) {
            EXPECT_FALSE(cell->m_wakuImg->isVisible()) << "no cell is marked until the user picks";
            EXPECT_EQ(cell->m_itemImg->spritePath(), util_ItemSort::thumbnailPath(c.code, cell->m_itemID));
        }
    }
}

// Steps and limits: every limit is tested before the step is taken, so a
// value ends at most one step past it.
TEST_F(FaceScene, StepsStopOneStepPastTheirLimits) {
    openFace();
    // A sideways step is 0.5, so from 799.5 three presses give 800, then 800.5, and the third
    // changes nothing. The two ends need not match: mouth up stops on 900 itself, mouth down goes
    // on to -900.5. A single turn back gives -1, so the 360 presses that must end at 0 show that
    // the angle wraps instead of reaching -360.
    struct Case {
        const char* name;
        const char* tab;
        const char* button;
        int presses;
        int code;
        float FaceSlot::*field;
        float from, to;
    } cases[] = {
        {"eye height grows", "selectMode3", "m_zoomBtnH", 3, 401, &FaceSlot::Scale, 1.99f, 2.01f},
        {"eye height shrinks", "selectMode3", "m_pannBtnH", 3, 401, &FaceSlot::Scale, 0.2f, 0.18f},
        {"eyebrow width grows", "selectMode4", "m_zoomBtnW", 3, 402, &FaceSlot::ScaleW, 1.99f, 2.01f},
        {"mouth width shrinks", "selectMode2", "m_pannBtnW", 3, 400, &FaceSlot::ScaleW, 0.2f, 0.18f},
        {"mouth up", "selectMode2", "m_upBtn", 3, 400, &FaceSlot::Y, 899.5f, 900},
        {"mouth down", "selectMode2", "m_downBtn", 3, 400, &FaceSlot::Y, -899.5f, -900.5f},
        {"eyes right", "selectMode3", "m_rightBtn", 3, 401, &FaceSlot::X, 799.5f, 800.5f},
        {"eyebrows left", "selectMode4", "m_leftBtn", 3, 402, &FaceSlot::X, -799.5f, -800.5f},
        {"eyes turn a full circle", "selectMode3", "m_rLoBtn", 360, 401, &FaceSlot::rotate, 0, 0},
        {"eyebrows turn back", "selectMode4", "m_lRoBtn", 1, 402, &FaceSlot::rotate, 0, -1},
        {"eyebrows turn back a full circle", "selectMode4", "m_lRoBtn", 360,
         402, &FaceSlot::rotate, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run({("tap " + std::string(c.tab)).c_str()});
        // Sets the start value straight into the slot, just short of the limit, which saves the
        // hundreds of taps it would take to get there. Only this field is set; the rest of the
        // slot carries over from the cases before.
        part(c.code).*c.field = c.from;
        tapTimes(c.button, c.presses);
        // Repeated float steps do not add up exactly, hence the tolerance; it is far smaller than
        // a step, so one press too many or too few still fails.
        EXPECT_NEAR(part(c.code).*c.field, c.to, 1e-4);
    }
}

// The handlers of buttons a mode does not show change nothing: no sideways
// step or turn for the mouth, no step at all for the skin.
TEST_F(FaceScene, StepsAModeHasNoButtonForChangeNothing) {
    openFace();
    using Handler = void (go_Face::*)();
    // Member pointers let the test call the handlers directly, as the buttons themselves are
    // hidden in these modes and cannot be tapped.
    const Handler sideways[] = {&go_Face::onLeftBtn, &go_Face::onRightBtn, &go_Face::lRoBtn, &go_Face::rRoBtn};
    const Handler all[] = {&go_Face::onzoomBtnH, &go_Face::onpannBtnH, &go_Face::onzoomBtnW, &go_Face::onpannBtnW,
                           &go_Face::onupBtn,    &go_Face::ondownBtn,  &go_Face::onLeftBtn,  &go_Face::onRightBtn,
                           &go_Face::lRoBtn,     &go_Face::rRoBtn};
    struct Case {
        const char* tab;
        std::vector<Handler> handlers;
    } cases[] = {
        {"selectMode2", {std::begin(sideways), std::end(sideways)}},
        {"selectMode1", {std::begin(all), std::end(all)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        run({("tap " + std::string(c.tab)).c_str()});
        // Copies all four slots, not just the selected one, so a handler that wrongly changed
        // another part's slot would be caught too. The index is the code less 400.
        FaceSlot before[4];
        for (int code = 400; code <= 403; ++code) before[code - 400] = part(code);
        for (Handler h : c.handlers) (face().*h)();
        for (int code = 400; code <= 403; ++code) EXPECT_EQ(part(code), before[code - 400]) << code;
    }
}

// The right eye and eyebrow are the left ones mirrored, at -x.
TEST_F(FaceScene, RightEyeAndEyebrowMirrorTheLeft) {
    openFace();
    run({"tap selectMode3"});
    const float x = part(401).X;
    tapTimes("m_rightBtn", 10);
    // Ten presses of 0.5 each.
    EXPECT_FLOAT_EQ(part(401).X, x + 5);
    // Leaves a turn that is not zero, so the check on the right eye's z angle below can tell a
    // kept sign from a flipped one.
    tapTimes("m_rLoBtn", 7);
    run({"tap selectMode4", "tap m_downBtn"});
    for (const char* p : {"eyeR", "eyeBR"}) {
        SCOPED_TRACE(p);
        // The fourth letter tells the two names apart: 'R' in "eyeR", 'B' in "eyeBR".
        const bool brow = p[3] == 'B';
        const FaceSlot& f = part(brow ? 402 : 401);
        ui::View* right = view(("obj_facePanel/m_head/" + std::string(p)).c_str());
        ui::View* left = view(("obj_facePanel/m_head/" + std::string(brow ? "eyeBL" : "eyeL")).c_str());
        ASSERT_TRUE(right && left);
        EXPECT_FLOAT_EQ(left->position().x, f.X);
        EXPECT_FLOAT_EQ(right->position().x, -f.X) << "moving the left eye right moves the right one left";
        EXPECT_FLOAT_EQ(right->position().y, f.Y);
        // The half turn about y does the mirroring. The z angle is therefore the slot's own, with
        // its sign unchanged, and only x is negated.
        EXPECT_FLOAT_EQ(right->rotation().y, 180);
        EXPECT_FLOAT_EQ(right->rotation().z, f.rotate);
        EXPECT_FLOAT_EQ(left->rotation().y, 0);
    }
}

// Which field each colour button writes, and how the close-up shows it; the
// mouth's first two layers take the lip colours crossed.
TEST_F(FaceScene, ColourButtonsWriteTheirFields) {
    openFace();
    // The field is a function and not a value, because it has to be read after the pick has been
    // made.
    struct Case {
        const char* tab;
        const char* button;
        std::function<Color()> field;
        const char* layer; // a close-up view tinted with the field
    } cases[] = {
        {"selectMode1", "m_colorBtn1", [] { return part(403).Color1; }, "obj_facePanel/m_head/m_faceImg"},
        {"selectMode2", "m_colorBtn1", [] { return part(400).Color1; }, "obj_facePanel/m_head/mouth/img2"},
        {"selectMode2", "m_colorBtn2", [] { return part(400).Color2; }, "obj_facePanel/m_head/mouth/img1"},
        {"selectMode3", "m_colorBtn3", [] { return part(401).Color3; }, "obj_facePanel/m_head/eyeR/img3"},
        {"selectMode3", "m_colorBtn4", [] { return part(401).Color4; }, "obj_facePanel/m_head/eyeL/img4"},
        {"selectMode4", "m_colorBtn1", [] { return part(402).Color1; }, "obj_facePanel/m_head/eyeBR/img1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " " + c.button);
        // Gives every case its own green, 20, 50, 80 and so on up to 170, so a colour left over
        // from an earlier case cannot pass for the new one.
        const int g = 20 + 30 * n++;
        const std::string pick = "pick-color m_colorPicker 200 " + std::to_string(g) + " 40";
        // The order counts: the tab chooses the slot, the button chooses the colour within it, and
        // the pick then writes to that pair.
        run({("tap " + std::string(c.tab)).c_str(), ("tap " + std::string(c.button)).c_str(), pick.c_str()});
        const Color want = Color::rgb255(200, g, 40);
        EXPECT_EQ(c.field(), want);
        auto* img = dynamic_cast<ui::ImageView*>(view(c.layer));
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->tint(), toRgba(want));
        // Character 10 of "m_colorBtn1" is its digit, which gives the swatch "m_img_colorBtn1".
        const std::string swatch = std::string("m_img_colorBtn") + c.button[10];
        EXPECT_EQ(dynamic_cast<ui::ImageView*>(view(swatch.c_str()))->tint(), toRgba(want));
    }
}

TEST_F(FaceScene, PickerIsConnectedAFifthOfASecondAfterStart) {
    launch();
    // There is no wait between entering the scene and the pick, unlike in openFace, so the pick
    // comes before the picker is connected.
    run({"wait 0.3", "tap onStart", "wait 0.3", "tap obj_loginBonusPanel/hidePanl", "tap m_bodyColBtn", "pick-color m_colorPicker 255 0 0"});
    EXPECT_EQ(part(403).Color1, util_ItemInfo::defaultFace(403).Color1) << "not yet connected";
    run({"wait 0.1", "pick-color m_colorPicker 255 0 0"});
    EXPECT_EQ(part(403).Color1, Color::rgb255(255, 0, 0));
}

TEST_F(FaceScene, OneColourMouthShowsOneButtonAndKeepsTheOtherColours) {
    openFace();
    run({"tap selectMode2"});
    // A copy, not a reference: part() gives the live slot, which the pick below changes.
    const FaceSlot before = part(400);
    run({"tap item_400002"});
    EXPECT_EQ(part(400).ID, 400002);
    EXPECT_EQ(part(400).colorType, 1);
    EXPECT_TRUE(shown("m_colorBtn1"));
    EXPECT_FALSE(shown("m_colorBtn2"));
    // The colours that the one-colour mouth has no button for stay in the slot, so they are still
    // there when a mouth with more colours is picked again.
    EXPECT_EQ(part(400).Color2, before.Color2);
    EXPECT_EQ(part(400).Color3, before.Color3);
    EXPECT_EQ(part(400).Scale, before.Scale) << "a pick keeps the size";
    run({"tap item_400000"});
    EXPECT_TRUE(shown("m_colorBtn2"));
}

// Regression: a pick left the earlier picks' frames on; exactly one cell is marked.
TEST_F(FaceScene, OnePickOneMarkedCell) {
    openFace();
    // The last pick's id lies between the two earlier ones, so a frame left behind on either side
    // would be counted.
    run({"tap selectMode3", "tap item_410001", "tap item_410003", "tap item_410002"});
    int marked = 0;
    for (pref_selectItemPanel* c : face().cells()) {
        if (c->m_wakuImg->isVisible()) {
            ++marked;
            EXPECT_EQ(c->m_itemID, 410002);
        }
    }
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(part(401).ID, 410002);
}

// Back: the main scene shows the face changes, on the slot the user left,
// mirrored as before; angle and preview size start afresh.
TEST_F(FaceScene, BackReturnsToTheSlotAndMirroringTheUserLeft) {
    launch();
    run({"wait 0.3", "tap onStart", "wait 0.3", "tap obj_loginBonusPanel/hidePanl"});
    // Eighteen steps on from the first slot lead to slot 100, which is checked after the return.
    for (int i = 0; i < 18; ++i) run({"tap m_nextBtn"});
    // Turns and mirrors the figure in preview, so that the checks below can tell the mirroring,
    // which is kept, from the angle, which goes back to 0.
    run({"tap m_previewBtn", "tap m_swBack", "tap m_ro1Btn", "tap m_hanntennBtn", "tap m_backPREVIEWBtn"});
    run({"tap m_bodyColBtn", "wait 0.2", "tap selectMode3", "tap m_zoomBtnW", "tap item_410003", "tap onBackBtn",
         "wait 0.2", "expect-scene S_Main"});
    // Taken only now, after the return, because the main scene's controller from before the visit
    // is no longer the current one.
    go_Main& main = *shell->scene()->controllerAs<go_Main>();
    EXPECT_EQ(main.m_obj_selectPanel->m_selectMode, 100);
    EXPECT_EQ(main.m_hantennVal, -1);
    EXPECT_EQ(main.m_hantennVal2, 180);
    EXPECT_EQ(main.m_rotate, 0) << "the angle starts afresh";
    EXPECT_FLOAT_EQ(view("m_armorPanelRect")->rotation().y, 180);
    auto* eye = view("m_armorPanelRect/m_armorPanel/eyeL");
    // One press of the width button in the face scene, seen on the main figure: 1 becomes 1.02.
    EXPECT_FLOAT_EQ(eye->scale().x, 1.02f);
    EXPECT_EQ(dynamic_cast<ui::ImageView*>(view("m_armorPanelRect/m_armorPanel/eyeL/img1"))->spritePath(),
              util_ItemSort::eyePath(410003, 1));

    // Through the face scene from another slot, unmirrored.
    run({"tap m_previewBtn", "tap m_swBack", "tap m_hanntennBtn", "tap m_backPREVIEWBtn"});
    for (int i = 0; i < 14; ++i) run({"tap m_backBtn"});
    // Kept as a plain number, since the controller it is read from is left behind when the face
    // scene opens.
    const int32_t slot = shell->scene()->controllerAs<go_Main>()->m_obj_selectPanel->m_selectMode;
    run({"tap m_bodyColBtn", "wait 0.2", "tap onBackBtn", "wait 0.2"});
    go_Main& again = *shell->scene()->controllerAs<go_Main>();
    EXPECT_EQ(again.m_obj_selectPanel->m_selectMode, slot);
    EXPECT_EQ(again.m_hantennVal, 1);
}

// A reset to the title forgets the place: the next main scene starts on the
// first slot.
TEST_F(FaceScene, ANewStartBeginsOnTheFirstSlot) {
    launch();
    run({"wait 0.3", "tap onStart", "wait 0.3", "tap obj_loginBonusPanel/hidePanl", "tap m_nextBtn", "tap m_nextBtn", "tap m_bodyColBtn", "wait 0.2",
         "tap onBackBtn", "wait 0.2"});
    // Shows first that the place is remembered across the face scene, so that the 200 after the
    // reset proves it was forgotten and not merely never stored.
    EXPECT_EQ(shell->scene()->controllerAs<go_Main>()->m_obj_selectPanel->m_selectMode, 202);
    run({"tap m_resetBtn", "tap doReset", "wait 0.3", "tap onStart", "wait 0.3"});
    EXPECT_EQ(shell->scene()->controllerAs<go_Main>()->m_obj_selectPanel->m_selectMode, 200);
}

TEST_F(FaceScene, TheTestCaptureWritesAScreenshotOfTheScene) {
    openFace();
    const std::filesystem::path picture = services->dataDir().pathOf("image.png");
    // Called directly on the controller; the picture is not there yet when the call returns, so
    // the script has to run on for a moment before the file is looked for.
    face().onTest();
    face().onTest(); // a second press while the first waits takes no second picture
    run({"wait 0.2"});
    ASSERT_TRUE(std::filesystem::exists(picture));
    const PngContent png = readPng(picture);
    ASSERT_TRUE(png.ok()) << png.detail;
    EXPECT_EQ(png.width, 540);
    EXPECT_EQ(png.height, 960);
    EXPECT_EQ(shell->scene()->name(), "S_Face");
}

} // namespace
} // namespace brastel::testing
