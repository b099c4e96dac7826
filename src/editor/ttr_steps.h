// The tutorial's steps: which highlight shows, what pressing it does, which
// control of the scene it stands over and what it tells a first-time user.
// The order is the slot walk of the part editor, then preview, saving and
// the saved-design browser.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brastel::editor {

enum class TtrAction {
    Pick,           // the part editor's pick of a fixed catalogue entry (doSelect)
    Next,           // the part editor's Next
    Preview,        // go_Main::onPREVIEWBtn
    DismissPreview, // go_Main::onswBack
    OpenSave,       // go_Main::onSave
    Save,           // go_Main::doSave
    OpenLoad,       // go_Main::onLoad
    Finish,         // the tutorial's own end
};

// Where a step's card goes.
enum class TtrCard {
    NextToControl, // just below the highlight, or above it when there is no room
    LowerMiddle,   // in the lower half of the screen, for a step whose control
                   // opened something the user should see around it
};

struct TtrStep {
    std::string_view highlight; // the highlight button's name
    std::string_view handler;   // the name its press is known by in logs
    TtrAction action;
    // A pick's catalogue entry, slot code, colour count and default scale.
    int32_t itemID = 0;
    int32_t itemType = 0;
    int32_t colorType = 0;
    float scale = 1;
    // Path of the control the highlight covers, from the scene root; empty
    // for a pick, whose control is its catalogue cell in the strip.
    std::string_view control = {};
    // A view of the scene to show before pointing at the control, when the
    // mode the earlier steps left hides it.
    std::string_view reveal = {};
    // What the step says, with "\n" breaks.
    std::string_view text = {};
    TtrCard card = TtrCard::NextToControl;
};

// All 43 steps in order.
std::span<const TtrStep> ttrSteps();

// The path of the control a step's highlight covers.
std::string ttrControlPath(const TtrStep& step);

} // namespace brastel::editor
