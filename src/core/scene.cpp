#include "core/scene.h"

#include "core/canvas_control.h"
#include "platform/log.h"

namespace brastel {

int SceneContext::randomRange(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(random);
}

Scene::Scene(std::string name, SceneContext& context)
    : m_name(std::move(name)), m_context(context), m_root(std::make_unique<ui::View>()) {
    m_root->setSize(ui::kReferenceCanvas);
    // The fit is known before the builder lays anything out.
    fitScreen();
}

Scene::~Scene() {
    // Views first (their handlers may point into the controller), then the
    // controller; both owners expire, so no timer or task of theirs runs.
    m_token.reset();
    m_root.reset();
    m_controller.reset();
}

void Scene::fitScreen() {
    m_scaler.match = m_ownMatch;
    CanvasControl::apply(m_scaler, m_context.screen);
    if (m_layout) m_layout(visibleCanvas());
    for (const auto& layout : m_panelLayouts) layout(visibleCanvas());
}

void Scene::setLayoutHandler(std::function<void(ui::Vec2 visible)> handler) {
    m_layout = std::move(handler);
    if (m_layout) m_layout(visibleCanvas());
}

void Scene::addLayoutHandler(std::function<void(ui::Vec2 visible)> handler) {
    m_panelLayouts.push_back(std::move(handler));
    m_panelLayouts.back()(visibleCanvas());
}

void SceneRegistry::add(std::string name, SceneBuilder builder) { m_builders[std::move(name)] = std::move(builder); }

const SceneBuilder* SceneRegistry::find(std::string_view name) const {
    auto it = m_builders.find(name);
    return it == m_builders.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& [n, b] : m_builders) out.push_back(n);
    return out;
}

} // namespace brastel
