// The colour pickers' hex field, recent colours and eyedropper through the
// headless app: typed and pasted hex applied to the slot's colour as one
// undo step, refused text that changes nothing, the editor's keys held off
// while the field has the keyboard, the recent row shared by every picker
// and kept across a restart, and the eyedropper on the drawn figure.
#include <string>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "core/color_rgba.h"
#include "editor/back_color_panel.h"
#include "editor/design_history.h"
#include "editor/go_face.h"
#include "editor/go_main.h"
#include "editor/select_panel.h"
#include "figure/armor_panel.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/hex_color.h"
#include "platform/ui/image_view.h"
#include "storage/design_record.h"

namespace brastel::testing {
namespace {

// Index of the armor slot that openChest() steps to and the tests read back.
constexpr int kChest = 1;

class PickerTools : public HeadlessApp {
protected:
    // The chest plate slot of the part editor, with a plate on.
    void openChest(bool artwork = false) {
        if (artwork) launch({540, 960}, BRASTEL_TEST_ASSET_DIR);
        else launch();
        run({"wait 0.3", "tap onStart", "wait 0.3"});
        dismissLoginBonus();
        run({"tap m_nextBtn", "tap m_nextBtn", "tap m_nextBtn", "tap m_nextBtn", "tap item_10002", "wait 0.2"});
        ASSERT_EQ(sceneName(), "S_Main");
    }
    static std::string chestHex(int k = 1) { return ui::formatHexColor(toRgba(util_ItemInfo::armor(kChest).color(k))); }
    ui::ColorPicker& picker(const char* name = "m_colorPicker") const {
        return *dynamic_cast<ui::ColorPicker*>(view(name));
    }
    ui::HexField& hexField() const { return *picker().hexField(); }
    go_Main& main() const { return *shell->scene()->controllerAs<go_Main>(); }
    size_t undoSteps() const { return editor::DesignHistory::instance().undoCount(); }
    nlohmann::json dumped(const std::string& path) const {
        const nlohmann::json all = nlohmann::json::parse(driver->viewsJson());
        for (const auto& v : all["views"])
            if (v["path"] == path) return v;
        ADD_FAILURE() << "no view at " << path;
        return nlohmann::json::object();
    }
    std::string recentsShown(const char* pickerName = "m_colorPicker") const {
        std::string out;
        for (ui::View* v : picker(pickerName).recentViews()) {
            if (!v->isVisible()) break;
            nlohmann::json j;
            v->describe(j);
            out += (out.empty() ? "" : ",") + j["hex"].get<std::string>();
        }
        return out;
    }
    // Taps the picker at a point of its own (local units).
    void tapPicker(ui::Vec2 local) {
        const ui::Vec2 px = shell->canvasToPixel(picker().worldTransform().apply(local));
        const std::string line = "tap-at " + std::to_string(int(px.x)) + " " + std::to_string(int(px.y));
        run({line.c_str()});
    }
    // The colour of the chosen colour button of the part editor or the
    // face editor, as the picker must show it.
    std::string chosenButtonHex(int chosen) const {
        const std::string name = "m_img_colorBtn" + std::to_string(chosen);
        return ui::formatHexColor(dynamic_cast<ui::ImageView*>(view(name.c_str()))->tint());
    }
    void typeHex(const std::string& text) {
        run({"tap m_colorPicker/hexField", "key backspace"});
        const std::string line = "type \"" + text + "\"";
        if (!text.empty()) run({line.c_str()});
        run({"key return", "wait 0.1"});
    }
};

TEST_F(PickerTools, HexEntryAppliesToTheSlotAsOneUndoStep) {
    openChest();
    // Three or six hex digits are taken, in either case and with or without "#"; three are
    // doubled, so "FED" becomes "#FFEEDD". Five or seven digits, other letters, inner blanks and
    // empty text are refused.
    struct {
        const char* typed;
        const char* expect; // nullptr: refused
    } cases[] = {
        {"#1A2B3C", "#1A2B3C"}, {"c0ffee", "#C0FFEE"}, {"#abc", "#AABBCC"}, {"FED", "#FFEEDD"},
        {"#12345", nullptr},    {"#GGGGGG", nullptr},  {"", nullptr},       {"#1234567", nullptr},
        {"12 34 56", nullptr},
    };
    for (const auto& c : cases) {
        const std::string before = chestHex();
        const size_t steps = undoSteps();
        typeHex(c.typed);
        if (c.expect) {
            EXPECT_EQ(chestHex(), c.expect) << c.typed;
            EXPECT_EQ(hexField().text(), c.expect) << c.typed;
            EXPECT_FALSE(hexField().focused()) << c.typed;
            // Typing the characters adds no steps of its own; only the applied colour counts.
            EXPECT_EQ(undoSteps(), steps + 1) << c.typed;
            run({"tap onUndo", "wait 0.1"});
            EXPECT_EQ(chestHex(), before) << "one undo restores it: " << c.typed;
        } else {
            EXPECT_EQ(chestHex(), before) << c.typed;
            EXPECT_EQ(undoSteps(), steps) << c.typed;
            const nlohmann::json field = dumped("obj_selectPanel/m_moveBtnPanelbtnPanel/m_colorPicker/hexField");
            EXPECT_EQ(field["refused"], true) << c.typed;
            EXPECT_EQ(field["outline"], "red") << c.typed;
            // Refused text stays in the field as typed, so the user can correct it.
            EXPECT_EQ(field["text"], c.typed) << c.typed;
            run({"key escape"});
            EXPECT_EQ(hexField().text(), ui::formatHexColor(picker().color()))
                << "Escape shows the picker's colour again: " << c.typed;
            EXPECT_EQ(dumped("obj_selectPanel/m_moveBtnPanelbtnPanel/m_colorPicker/hexField")["outline"], "plain");
        }
    }
}

TEST_F(PickerTools, TheEditorsKeysWaitWhileTheFieldHasTheKeyboard) {
    openChest();
    // Gives Ctrl+Z a step to undo, without which the check on the undo count would prove nothing.
    run({"pick-color m_colorPicker 10 20 30", "wait 0.1"});
    const std::string picked = chestHex();
    const size_t steps = undoSteps();
    const int32_t part = util_ItemInfo::armor(kChest).ID;
    run({"tap m_colorPicker/hexField", "key r", "key ctrl+z", "key ctrl+s", "key left", "wait 0.1"});
    EXPECT_EQ(chestHex(), picked);
    EXPECT_EQ(util_ItemInfo::armor(kChest).ID, part) << "R would have randomized the design";
    EXPECT_EQ(undoSteps(), steps) << "Ctrl+Z would have undone";
    EXPECT_FALSE(view("m_saveKakuninPanel")->shownInHierarchy());
    // The text is a valid colour, so only Escape keeps it from being applied.
    run({"type \"#ff0000\"", "key escape", "wait 0.1"});
    EXPECT_EQ(chestHex(), picked);
    // Once the field lets go, the keys act again and typing has nowhere to go.
    EXPECT_EQ(attempt("type \"x\"").status, HeadlessDriver::Status::Failed);
    run({"key ctrl+z", "wait 0.1"});
    EXPECT_NE(chestHex(), picked);
}

TEST_F(PickerTools, PasteGoesThroughTheClipboard) {
    openChest();
    ASSERT_TRUE(shell->context().clipboard->setText("  #336699\n"));
    run({"tap m_colorPicker/hexField", "key ctrl+v", "key return", "wait 0.1"});
    EXPECT_EQ(chestHex(), "#336699");
}

TEST_F(PickerTools, LeavingTheFieldAppliesItToTheColourItWasFor) {
    openChest();
    // No Return is sent: the tap on the second colour's button takes the keyboard from the field.
    // The text must go to colour 1, which was being edited, and not to the colour just selected.
    run({"tap m_colorPicker/hexField", "key backspace", "type \"#123456\"", "tap m_colorBtn2", "wait 0.1"});
    EXPECT_EQ(chestHex(1), "#123456");
    EXPECT_FALSE(hexField().focused());
}

TEST_F(PickerTools, RecentColoursAreSharedOrderedAndKeptAcrossARestart) {
    openChest();
    // Picked and typed colours enter the same list, newest first.
    run({"pick-color m_colorPicker 255 0 0", "pick-color m_colorPicker 0 255 0"});
    typeHex("#0000ff");
    EXPECT_EQ(recentsShown(), "#0000FF,#00FF00,#FF0000");
    // Tapping one applies it and puts it first.
    run({"tap m_colorPicker/recent_2", "wait 0.1"});
    EXPECT_EQ(chestHex(), "#FF0000");
    // The cells count from 0, so recent_2 was the third colour, red. It moves to the front instead
    // of being listed twice.
    EXPECT_EQ(recentsShown(), "#FF0000,#0000FF,#00FF00");
    EXPECT_EQ(prefsOnDisk().getString(pref_keys::kRecentColors), "#FF0000,#0000FF,#00FF00");
    // Twelve at most, the oldest dropped.
    for (int i = 1; i <= 12; ++i) {
        // Reds from 10 to 120, that is #0A0000 to #780000: twelve new colours, enough to push out
        // the three earlier ones.
        const std::string line = "pick-color m_colorPicker " + std::to_string(i * 10) + " 0 0";
        run({line.c_str()});
    }
    EXPECT_EQ(recentsShown(), "#780000,#6E0000,#640000,#5A0000,#500000,#460000,#3C0000,#320000,#280000,#1E0000,"
                              "#140000,#0A0000");
    // The background panel's pickers show the same list.
    run({"tap onBackcolor"});
    EXPECT_EQ(recentsShown("m_backColorPicker"), recentsShown());
    EXPECT_EQ(recentsShown("m_backColorPicker2"), recentsShown());
    // The fourth cell, after #780000, #6E0000 and #640000. The tap reorders the list, so the copy
    // to compare after the restart is taken only afterwards.
    run({"tap m_backColorPicker/recent_3", "wait 0.1"});
    EXPECT_EQ(ui::formatHexColor(main().m_obj_backColorPanel->m_backImg->tint()), "#5A0000");
    const std::string kept = recentsShown();

    // A restart: a new process reads the preferences from disk.
    closeApp();
    // The app goes first because it was built on these services and their clock. Resetting the
    // process state then leaves the disk as the only source of the list.
    services.reset();
    resetProcessState();
    services = std::make_unique<ScopedServices>(root / "data");
    openChest();
    EXPECT_EQ(recentsShown(), kept);
    run({"tap m_bodyColBtn", "wait 0.3", "expect-scene S_Face"});
    EXPECT_EQ(recentsShown(), kept) << "the face editor's picker";
}

TEST_F(PickerTools, ADamagedStoredListLosesOnlyItsDamagedEntries) {
    // Written before the launch, so the app starts with it. "#12" has the wrong length, the two
    // raw bytes and "zz" are no hex, and one entry is empty. "#abcdef" repeats an earlier colour
    // in other case, and "#000" is kept in its long form.
    prefs().setString(pref_keys::kRecentColors, "#12,\xff\xfe,#ABCDEF,,zz,#abcdef,#000");
    openChest();
    EXPECT_EQ(recentsShown(), "#ABCDEF,#000000");
}

TEST_F(PickerTools, EyedropperTakesTheColourOfTheFiguresPixel) {
    openChest(true);
    // Red 192, green 64 and blue 48 lie well inside the limits of the pixel search below, which
    // leaves room for the artwork's shading.
    typeHex("#C04030");
    ui::View* plate = view(util_ItemInfo::armorName(kChest));
    ASSERT_NE(plate, nullptr);
    // A point inside the plate's red (not its trim, nor an edge the
    // background shows through), found on the drawn screen.
    shell->draw();
    const ui::Vec2 centre = shell->canvasToPixel(plate->worldPosition());
    // A negative x means nothing found yet; it also ends both loops at the first hit. The search
    // covers 60 pixels each way from the centre in steps of 4.
    ui::Vec2 on{-1, -1};
    for (int dy = -60; dy <= 60 && on.x < 0; dy += 4)
        for (int dx = -60; dx <= 60 && on.x < 0; dx += 4) {
            const SDL_Color p = sdl::surfacePixel(surface, int(centre.x) + dx, int(centre.y) + dy);
            if (p.r > 140 && p.g < 90 && p.b < 80) on = {centre.x + float(dx), centre.y + float(dy)};
        }
    ASSERT_GE(on.x, 0) << "no red of the plate near its centre";
    const SDL_Color shown = sdl::surfacePixel(surface, int(on.x), int(on.y));
    const std::string tapOn = "tap-at " + std::to_string(int(on.x)) + " " + std::to_string(int(on.y));
    const size_t steps = undoSteps();
    run({"tap onEyedropper", "expect-shown obj_eyedropperPanel", tapOn.c_str(), "wait 0.1",
         "expect-hidden obj_eyedropperPanel"});
    const ui::Rgba picked = picker().color();
    // The tolerance allows one step of an 8-bit channel for rounding, plus a little for floating
    // point.
    EXPECT_NEAR(picked.r * 255, shown.r, 1.01);
    EXPECT_NEAR(picked.g * 255, shown.g, 1.01);
    EXPECT_NEAR(picked.b * 255, shown.b, 1.01);
    EXPECT_EQ(chestHex(), ui::formatHexColor(picked)) << "the slot's colour took it";
    // The first seven characters are the newest entry, "#" and six digits.
    EXPECT_EQ(recentsShown().substr(0, 7), ui::formatHexColor(picked));
    EXPECT_EQ(undoSteps(), steps + 1);

    // Beside the figure, on the background: nothing changes, the mode ends.
    const std::string before = chestHex();
    const ui::Vec2 off = shell->canvasToPixel({-330, 640});
    const std::string tapOff = "tap-at " + std::to_string(int(off.x)) + " " + std::to_string(int(off.y));
    run({"tap onEyedropper", tapOff.c_str(), "wait 0.1", "expect-hidden obj_eyedropperPanel"});
    EXPECT_EQ(chestHex(), before);
    // Still counted from before the first use, so the tap on the background added no undo step.
    EXPECT_EQ(undoSteps(), steps + 1);
    // Escape cancels before any tap.
    run({"tap onEyedropper", "key escape", "expect-hidden obj_eyedropperPanel"});
    EXPECT_EQ(chestHex(), before);
}

TEST_F(PickerTools, EyedropperInTheFaceSceneTakesFromTheHead) {
    openChest(true);
    run({"tap m_bodyColBtn", "wait 0.3", "expect-scene S_Face"});
    ui::View* head = view("obj_facePanel");
    ASSERT_NE(head, nullptr);
    const ui::Vec2 on = shell->canvasToPixel(head->worldPosition());
    shell->draw();
    // Read before the eyedropper opens, so its panel cannot affect the expected colour.
    const SDL_Color shown = sdl::surfacePixel(surface, int(on.x), int(on.y));
    const std::string tapOn = "tap-at " + std::to_string(int(on.x)) + " " + std::to_string(int(on.y));
    // Cancelling first shows that the tool can be opened again in this scene.
    run({"tap onEyedropper", "key escape", "expect-hidden obj_eyedropperPanel"});
    run({"tap onEyedropper", tapOn.c_str(), "wait 0.1", "expect-hidden obj_eyedropperPanel"});
    // Checks the design's skin colour rather than the picker, so the picked colour must have
    // reached the face itself.
    const ui::Rgba skin = toRgba(util_ItemInfo::face(ItemType::skin).Color1);
    EXPECT_NEAR(skin.r * 255, shown.r, 1.01);
    EXPECT_NEAR(skin.g * 255, shown.g, 1.01);
    EXPECT_NEAR(skin.b * 255, shown.b, 1.01);
}

} // namespace
} // namespace brastel::testing

namespace brastel::testing {
namespace {

// Taps on the square and the bar once left the field naming the colour the
// picker had before: the part turned blue while the field said "#000000".
TEST_F(PickerTools, TheHexFieldNamesEveryColourTheSquareAndTheBarMake) {
    openChest();
    const ui::Rect sq = picker().squareRect(), hue = picker().hueRect();
    const ui::Vec2 taps[] = {
        {hue.x + hue.w / 2, hue.y + hue.h * 0.3f},  // a blue on the bar
        {sq.x + sq.w * 0.7f, sq.y + sq.h * 0.6f},   // then a shade of it
        {hue.x + hue.w / 2, hue.y + hue.h * 0.85f}, // another hue
        {sq.x + sq.w * 0.1f, sq.y + sq.h * 0.9f},
    };
    std::string before = hexField().text();
    for (const ui::Vec2& at : taps) {
        tapPicker(at);
        const std::string shown = ui::formatHexColor(picker().color());
        EXPECT_NE(shown, before) << "the tap changed nothing at " << at.x << ", " << at.y;
        EXPECT_EQ(hexField().text(), shown);
        EXPECT_EQ(chestHex(), shown) << "the plate takes the colour the field names";
        before = shown;
    }
}

// The picker shows the colour it is about to change: the chosen colour
// button's, after every event that changes the buttons.
TEST_F(PickerTools, ThePickerShowsTheChosenButtonsColour) {
    openChest();
    auto expectTruth = [&](const char* when) {
        const int chosen = sceneName() == "S_Face" ? shell->scene()->controllerAs<go_Face>()->m_nowColorMode
                                                   : main().m_obj_selectPanel->m_nowColorMode;
        EXPECT_EQ(ui::formatHexColor(picker().color()), chosenButtonHex(chosen)) << when;
        EXPECT_EQ(hexField().text(), chosenButtonHex(chosen)) << when;
    };
    // Each event follows a colour the user chose elsewhere, so a picker left
    // alone would show that colour instead.
    auto strayColour = [&] { run({"pick-color m_colorPicker 17 200 90"}); };

    run({"tap m_colorBtn2", "pick-color m_colorPicker 200 30 30", "tap m_colorBtn3",
         "pick-color m_colorPicker 30 30 200", "tap m_colorBtn1"});
    expectTruth("a colour button");
    run({"tap m_colorBtn3"});
    EXPECT_EQ(ui::formatHexColor(picker().color()), chestHex(3));

    strayColour();
    run({"tap m_nextBtn"});
    expectTruth("entering the next slot");
    run({"tap m_backBtn"});
    expectTruth("entering a slot with three colours");
    EXPECT_EQ(ui::formatHexColor(picker().color()), chestHex(1));

    strayColour();
    run({"tap item_10001"});
    expectTruth("a pick");

    // A loaded design changes every colour at once.
    saveItemInfo record = recordFromLiveDesign();
    record.body1Color1_r = 12000;
    record.body1Color1_g = 34000;
    record.body1Color1_b = 56000;
    strayColour();
    main().m_obj_armorPanel->showPanel2(record);
    expectTruth("a load");
    EXPECT_EQ(ui::formatHexColor(picker().color()), chestHex(1));

    // The face scene, and the main scene it returns to.
    util_ItemInfo::face(ItemType::skin).Color1 = {0.8f, 0.55f, 0.4f, 1};
    strayColour();
    run({"tap m_bodyColBtn", "wait 0.2", "expect-scene S_Face"});
    expectTruth("the face scene's start");
    run({"tap selectMode3", "wait 0.1"});
    expectTruth("the eye mode");
    run({"tap m_colorBtn3"});
    expectTruth("the third eye colour");
    strayColour();
    run({"tap onBackBtn", "wait 0.2", "expect-scene S_Main"});
    expectTruth("back from the face scene");
}

// In the jewel slot the picker tints the selected jewel: selecting one shows
// its colour.
TEST_F(PickerTools, SelectingAJewelShowsItsColour) {
    openChest();
    for (int i = 0; i < 14; ++i) run({"tap m_nextBtn"});
    ASSERT_EQ(main().m_obj_selectPanel->m_selectMode, ItemType::jewel);
    run({"pick-color m_colorPicker 220 40 40", "tap item_100000", "pick-color m_colorPicker 40 40 220",
         "tap item_100001", "pick-color m_colorPicker 40 200 40"});
    ASSERT_EQ(util_ItemInfo::g_listJewel.size(), 2u);
    const structJewel first = util_ItemInfo::g_listJewel[0];
    const std::string tapFirst = "tap jewel_" + std::to_string(first.itemAddID);
    run({tapFirst.c_str()});
    EXPECT_EQ(ui::formatHexColor(picker().color()), ui::formatHexColor(toRgba(first.itemColor1)));
    EXPECT_EQ(hexField().text(), ui::formatHexColor(toRgba(first.itemColor1)));
    EXPECT_EQ(chosenButtonHex(1), ui::formatHexColor(toRgba(first.itemColor1)));
}

} // namespace
} // namespace brastel::testing
