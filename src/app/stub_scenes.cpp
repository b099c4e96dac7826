#include "app/stub_scenes.h"

#include "core/msg_panel.h"
#include "core/ui_sprites.h"
#include "platform/ui/button_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"

namespace brastel {

namespace {

constexpr ui::Rgba kButtonTint{0.42f, 0.30f, 0.62f, 1};

ui::ButtonView* addButton(ui::View& root, const char* name, const char* label, float y) {
    auto* b = root.emplace<ui::ButtonView>(name, ui::Vec2{560, 150});
    b->setPosition(0, y);
    b->setBackground(ui_sprites::kButtonBack, kButtonTint);
    b->setLabel(label, 56);
    return b;
}

std::unique_ptr<Scene> frame(SceneContext& ctx, const char* name, const char* title) {
    auto scene = std::make_unique<Scene>(name, ctx);
    ui::View& root = scene->root();
    auto* panel = root.emplace<ui::ImageView>("m_framePanel", ui_sprites::kPanelBack, ui::Rgba{0.95f, 0.93f, 0.9f, 1});
    panel->setSize(960, 1500);
    root.emplace<ui::TextView>("m_sceneTitle", title, 72, ui::Rgba{0.2f, 0.16f, 0.26f, 1})->setPosition(0, 560);
    return scene;
}

} // namespace

std::unique_ptr<Scene> buildFaceStub(SceneContext& ctx) {
    auto scene = frame(ctx, "S_Face", "Face scene");
    Scene* s = scene.get();
    // The handler keeps the plain Scene pointer because the local unique_ptr is gone once the
    // scene is returned, while the Scene itself stays at the same address.
    addButton(scene->root(), "m_backToMain", "Back", -300)->onPress = [s] { s->context().requestScene("S_Main"); };
    scene->setMsgPanel(scene->root().emplace<obj_msgPanel>());
    return scene;
}

} // namespace brastel
