// A panel in a file of its own, holding nothing but its wiring function: the
// case a self-registering panel would lose to the static link.
#include "extra_panel.h"

#include "platform/ui/button_view.h"

namespace brastel::testing {

void addExtraPanel(go_Main& c, Scene& scene) {
    auto* panel = scene.root().emplace<ui::View>("m_extraPanel");
    panel->hide();
    c.m_startTutorial = [panel] { panel->show(); };
}

} // namespace brastel::testing
