/*
 * Swaps whole scenes in two steps: request() only records a name the registry knows, and
 * applyPending() later tears down the current scene, then builds, fits and starts the requested
 * one. The split lets a handler inside a scene ask for another without destroying the objects it
 * is running in. The context's two callbacks capture this object, so the destructor clears them.
 */
#include "core/scene_director.h"

#include "core/msg_panel.h"
#include "platform/log.h"

namespace brastel {

SceneDirector::SceneDirector(SceneContext& context, const SceneRegistry& registry)
    : m_context(context), m_registry(registry) {
    m_context.requestScene = [this](std::string name) { request(std::move(name)); };
    m_context.tellUser = [this](const std::string& text) {
        if (m_current && m_current->msgPanel()) m_current->msgPanel()->openPanl(text);
    };
}

SceneDirector::~SceneDirector() {
    m_input.setRoot(nullptr);
    m_current.reset();
    ui::applyPendingDestroys();
    m_context.requestScene = nullptr;
    m_context.tellUser = nullptr;
}

bool SceneDirector::request(std::string name) {
    if (!m_registry.find(name)) {
        logWarning("there is no scene named \"" + name + "\"; staying in the current scene");
        return false;
    }
    m_pending = std::move(name);
    return true;
}

bool SceneDirector::applyPending() {
    if (!m_pending) return false;
    const std::string name = std::move(*m_pending);
    // Emptied before the builder runs, so a request made while building or in start() stays queued
    // for the next call.
    m_pending.reset();
    const SceneBuilder* builder = m_registry.find(name);
    if (!builder) return false;

    // The router lets go of the old root before the scene behind it is destroyed. If the build
    // below fails, there is no current scene and input stays without a root.
    m_input.setRoot(nullptr);
    m_current.reset();
    ui::applyPendingDestroys();
    if (m_context.scheduler) m_context.scheduler->dropExpired();

    std::unique_ptr<Scene> scene = (*builder)(m_context);
    if (!scene) {
        logWarning("the scene \"" + name + "\" could not be built");
        return false;
    }
    m_current = std::move(scene);
    ++m_loads;
    // The fit runs when the interface is created and again when the scene
    // starts; both happen here, before the start handler.
    m_current->fitScreen();
    m_input.setRoot(&m_current->root());
    m_current->root().markRedraw();
    if (SceneController* c = m_current->controller()) c->start();
    m_current->fitScreen();
    return true;
}

void SceneDirector::screenResized(ui::IntSize screen) {
    m_context.screen = screen;
    if (m_current) {
        m_current->fitScreen();
        m_current->root().markRedraw();
    }
}

} // namespace brastel
