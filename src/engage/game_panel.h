// The other-apps panel of the main scene: four buttons, each opening another
// app's store page while the panel stays open, and a close button. A button
// whose address cannot be opened is left out.
#pragma once

#include "platform/ui/button_view.h"

namespace brastel {
struct SceneContext;
}

class obj_gamePanel : public brastel::ui::View {
public:
    // Hidden until opened; links open through `context`.
    explicit obj_gamePanel(const brastel::SceneContext& context);
    const char* typeName() const override { return "GamePanel"; }

    void openPanel();
    void hidePanel();
    void onAppLing();
    void onAppLing2();
    void onAppLing3();
    void onAppLing4();

private:
    const brastel::SceneContext& m_context;
};
