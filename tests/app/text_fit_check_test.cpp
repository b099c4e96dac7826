// The check-texts command against a modal panel of its own: a panel's
// invisible cover and dim backdrop reach far past the screen, so a text on
// the panel is held to the card it is drawn on, or to the screen when there
// is no card.
#include <string>

#include "app_fixture.h"
#include "core/ui_sprites.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"
#include "widgets/modal_backdrop.h"

namespace brastel::testing {
namespace {

class TextFit : public HeadlessApp {};

TEST_F(TextFit, ATextOnAModalCardIsHeldToTheCard) {
    struct Case {
        const char* name;
        bool card;      // a 600 × 400 card at the centre of the panel
        float x;        // where the text's centre stands, in canvas units
        const char* text;
        const char* fault; // a piece of the one fault expected, or none
    };
    // The canvas is 1080 wide: the card's edges stand at ±300, the
    // screen's at ±540.
    const Case cases[] = {
        {"inside the card", true, 0, "Inside", nullptr},
        {"past the card's edge", true, 250, "Past the edge", "px beyond obj_testModal/m_back"},
        {"on a panel without a card", false, 250, "Past the edge", nullptr},
        {"past the screen without a card", false, 450, "Past the screen", "px beyond the screen"},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* panel = shell->scene()->root().emplace<ui::View>("obj_testModal");
        widgets::addDimBackdrop(*panel);
        if (c.card) panel->emplace<ui::ImageView>("m_back", ui_sprites::kPanelBack)->setSize(600, 400);
        panel->emplace<ui::TextView>("m_text", c.text, 60)->setPosition(c.x, 0);

        const HeadlessDriver::Result r = attempt("check-texts");
        if (c.fault) {
            EXPECT_EQ(r.status, HeadlessDriver::Status::Failed);
            EXPECT_NE(r.message.find("obj_testModal/m_text \"" + std::string(c.text) + "\": drawn "),
                      std::string::npos)
                << r.message;
            EXPECT_NE(r.message.find(c.fault), std::string::npos) << r.message;
            EXPECT_NE(r.message.find("1 text(s) do not fit"), std::string::npos) << r.message;
        } else {
            EXPECT_EQ(r.status, HeadlessDriver::Status::Ok) << r.message;
        }
        panel->detach();
    }
}

} // namespace
} // namespace brastel::testing
