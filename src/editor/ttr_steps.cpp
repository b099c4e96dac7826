/*
 * Supplies the tutorial's walk-through as one constant, ordered table, plus the scene path of the
 * control each entry points at. The three small builders fill an entry according to its kind:
 * putting on an item, moving to the next slot, or using a control elsewhere in the scene.
 * obj_ttrPanel makes one highlight per entry and uses the entry's index as the step number, so the
 * order here is the order of play. Picks and Nexts alternate through the slots, then come the
 * preview, save and load steps, and the finish.
 */
#include "editor/ttr_steps.h"

#include "platform/i18n.h"

namespace brastel::editor {

namespace {

using A = TtrAction;

// Shared by the Next steps. The step after the jewel points at the preview button instead, as no
// further slot follows it.
constexpr std::string_view kNext = "obj_selectPanel/m_nextBtn";

// The id serves twice: doSelect receives it, and ttrControlPath builds the grid cell's name from
// it. Line breaks in the text set the card's height in obj_ttrPanel::place: the welcome text has
// two, so three lines, giving 56 + 60 * 3 + 110 = 346 units.
constexpr TtrStep pick(std::string_view highlight, std::string_view handler, int32_t id, int32_t code,
                       int32_t colours, float scale, std::string_view text) {
    // Values go in by position, so their order must follow the members of TtrStep. The control
    // stays empty because the path comes from the id.
    return {highlight, handler, A::Pick, id, code, colours, scale, {}, {}, text};
}

// The three zeros and the scale of 1 only fill places: for this action the panel calls onNextBtn
// and reads none of them.
constexpr TtrStep next(std::string_view highlight, std::string_view handler, std::string_view text) {
    return {highlight, handler, A::Next, 0, 0, 0, 1, kNext, {}, text};
}

// A non-empty reveal names a view that showStep shows before it places the highlight. Such a step
// also counts as reachable without a look at its control, which is how the save and load buttons
// can be pointed at while m_menuPanel is hidden.
constexpr TtrStep scene(std::string_view highlight, std::string_view handler, TtrAction action,
                        std::string_view control, std::string_view reveal, std::string_view text,
                        TtrCard card = TtrCard::NextToControl) {
    return {highlight, handler, action, 0, 0, 0, 1, control, reveal, text, card};
}

// Each Next leaves the editor on the slot of the pick after it.
constexpr TtrStep kSteps[] = {
    pick("m_ttrBtn_INN1Select", "onttrBtn_INN1Select", 200001, 200, 1, 1.0f,
         "Welcome! Let's dress your\nknight. Tap this inner\ngarment to put it on."),
    next("m_ttrBtn_INN1SelectNext", "onttrBtn_INN1SelectNext", "Tap Next to go on\nto the next slot."),
    pick("m_ttrBtn_INN2Select", "onttrBtn_INN2Select", 210001, 201, 1, 1.0f,
         "Now the second inner garment.\nTap this one."),
    next("m_ttrBtn_INN2SelectNext", "onttrBtn_INN2SelectNext", "Tap Next: on to the hair."),
    pick("m_ttrBtn_hair1Select", "onttrBtn_hair1Select", 300001, 202, 1, 1.0f, "Tap this front hair."),
    next("m_ttrBtn_hair1SelectNext", "onttrBtn_hair1SelectNext", "Tap Next."),
    pick("m_ttrBtn_hair2Select", "onttrBtn_hair2Select", 310001, 203, 1, 1.0f, "Tap this back hair."),
    next("m_ttrBtn_hair2SelectNext", "onttrBtn_hair2SelectNext", "Tap Next: on to the armour."),
    pick("m_ttrBtn_body1Select", "onttrBtn_body1Select", 10000, 1, 1, 1.0f,
         "Every slot holds armour of\nits own. Tap this chest plate."),
    next("m_ttrBtn_body1SelectNext", "onttrBtn_body1Next", "Tap Next."),
    pick("m_ttrBtn_tassetSelect", "onttrBtn_tassetSelect", 20000, 2, 1, 1.0f, "Tap this waist plate."),
    next("m_ttrBtn_tassetNext", "onttrBtn_tassetNext", "Tap Next: on to the shoulders."),
    pick("m_ttrBtn_pauldronLeftSelect", "onttrBtn_pauldronLeftSelect", 30000, 3, 1, 1.0f,
         "Tap this plate\nfor the left shoulder."),
    next("m_ttrBtn_pauldronLeftNext", "onttrBtn_pauldronLeftNext", "Tap Next."),
    pick("m_ttrBtn_pauldronRightSelect", "onttrBtn_pauldronRightSelect", 30000, 4, 1, 1.0f,
         "And the same plate\nfor the right shoulder."),
    next("m_ttrBtn_pauldronRightNext", "onttrBtn_pauldronRightNext", "Tap Next: on to the arms."),
    pick("m_ttrBtn_rerebraceLeftSelect", "onttrBtn_rerebraceLeftSelect", 40000, 5, 2, 1.0f,
         "Tap this plate\nfor the left upper arm."),
    next("m_ttrBtn_rerebraceLeftNext", "onttrBtn_rerebraceLeftNext", "Tap Next."),
    pick("m_ttrBtn_rerebraceRightSelect", "onttrBtn_rerebraceRightSelect", 40000, 6, 2, 1.0f,
         "Tap this plate\nfor the right upper arm."),
    next("m_ttrBtn_rerebraceRightNext", "onttrBtn_rerebraceRightNext", "Tap Next: on to the elbows."),
    pick("m_ttrBtn_couterLeftSelect", "onttrBtn_couterLeftSelect", 50000, 7, 1, 1.0f,
         "Tap this guard\nfor the left elbow."),
    next("m_ttrBtn_couterLeftNext", "onttrBtn_couterLeftNext", "Tap Next."),
    pick("m_ttrBtn_couterRightSelect", "onttrBtn_couterRightSelect", 50000, 8, 1, 1.0f,
         "Tap this guard\nfor the right elbow."),
    next("m_ttrBtn_couterRightNext", "onttrBtn_couterRightNext", "Tap Next: on to the forearms."),
    pick("m_ttrBtn_vampraceLeftSelect", "onttrBtn_vampraceLeftSelect", 60000, 9, 2, 1.0f,
         "Tap this plate\nfor the left forearm."),
    next("m_ttrBtn_vampraceLeftNext", "onttrBtn_vampraceLeftNext", "Tap Next."),
    pick("m_ttrBtn_vampraceRightSelect", "onttrBtn_vampraceRightSelect", 60000, 10, 2, 1.0f,
         "Tap this plate\nfor the right forearm."),
    next("m_ttrBtn_vampraceRightNext", "onttrBtn_vampraceRightNext", "Tap Next: on to the legs."),
    pick("m_ttrBtn_legSelect", "onttrBtn_legSelect", 70000, 11, 2, 1.0f, "Tap these leg plates."),
    next("m_ttrBtn_legNext", "onttrBtn_legNext", "Tap Next: on to the helmet."),
    pick("m_ttrBtn_headSelect", "onttrBtn_headSelect", 80000, 12, 1, 1.0f, "Tap this helmet."),
    next("m_ttrBtn_headNext", "onttrBtn_headNext", "Tap Next: something\nfor the hands."),
    pick("m_ttrBtn_bringLeftSelect", "onttrBtn_bringLeftSelect", 90000, 13, 3, 1.0f,
         "Tap this to put it\nin the left hand."),
    next("m_ttrBtn_bringLeftNext", "onttrBtn_bringLeftNext", "Tap Next."),
    pick("m_ttrBtn_bringRightSelect", "onttrBtn_bringRightSelect", 90001, 14, 2, 1.0f,
         "Tap this to put it\nin the right hand."),
    next("m_ttrBtn_bringRightNext", "onttrBtn_bringRightNext", "Tap Next: last come the jewels."),
    pick("m_ttrBtn_jwSelect", "onttrBtn_ttrBtn_jwSelect", 100001, 100, 1, 0.5f,
         N_("Every tap on a jewel adds one.\nTap this jewel. Later you can\ndrag jewels into place.")),
    scene("m_ttrBtn_jwNext", "onBtn11", A::Preview, "obj_selectPanel/m_previewBtn", {},
          "Your knight is dressed!\nTap View to look at it."),
    scene("m_ttrBtn12", "onBtn12", A::DismissPreview, "m_swBack2", {},
          "Tap here to bring up\nthe turn, zoom and\nmirror buttons."),
    scene("m_ttrBtn12_1", "onBtn12_1", A::OpenSave, "m_menuPanel/m_menuLeft/m_saveBtn", "m_menuPanel",
          "Keep this design:\ntap save."),
    scene("m_ttrBtn12_2", "onBtn12_2", A::Save, "m_saveKakuninPanel/doSave", {}, "Tap Save to keep it."),
    scene("m_ttrBtn12_3", "onBtn12_3", A::OpenLoad, "m_menuPanel/m_menuLeft/m_loadBtn", "m_menuPanel",
          "Your saved designs are\nunder load. Tap it."),
    scene("m_ttrBtn13", "onBtn13", A::Finish, "obj_selectDataPanel/hidePanl", {},
          "Here is your design, saved.\nTap the close button to finish:\nthe editor is all yours.", TtrCard::LowerMiddle),
};
// Guards the count only, not the order: 19 picks, 18 Nexts and 6 scene steps. The Finish entry
// must stay last, since the skip button is hidden there and firstReachable never goes past it;
// another action in that place would show the same step again.
static_assert(std::size(kSteps) == 43);

} // namespace

// The span refers to the constant table, so references to its entries stay valid after the span
// itself is gone, as onStep and showStep rely on.
std::span<const TtrStep> ttrSteps() { return kSteps; }

// Turns a step into the path that obj_ttrPanel::control looks up from the scene root. The names
// must match the views there: a step without a reveal whose control isn't found is passed over,
// unless it is the last.
std::string ttrControlPath(const TtrStep& step) {
    // The first step gives obj_selectPanel/m_strip/m_grid/item_200001. Both shoulder steps give
    // item_30000; they differ in the code passed to doSelect, 3 and 4.
    if (step.action == TtrAction::Pick) return "obj_selectPanel/m_strip/m_grid/item_" + std::to_string(step.itemID);
    return std::string(step.control);
}

} // namespace brastel::editor
