// Loads scenes by name and swaps them at the end of a frame. The app's loop,
// the headless driver and the scene tests all drive scenes through this.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/scene.h"
#include "platform/ui/input.h"

namespace brastel {

class SceneDirector {
public:
    // Wires context.requestScene to request(). Both must outlive the director.
    SceneDirector(SceneContext& context, const SceneRegistry& registry);
    ~SceneDirector();

    // Queues a scene change; applied by applyPending(). The last request wins.
    // Returns false (and logs) for a name no builder is registered under.
    bool request(std::string name);
    bool changePending() const { return m_pending.has_value(); }

    // Destroys the current scene (views, controller, their timers and tasks),
    // builds the requested one, applies the screen fit and runs its start
    // handler. A start handler that requests another scene is applied on the
    // next call. Returns true when a scene was loaded.
    bool applyPending();

    Scene* current() const { return m_current.get(); }
    // The input router follows the current scene's root.
    ui::InputRouter& input() { return m_input; }
    // Times scenes have been loaded in this process (for tests and dumps).
    int loadCount() const { return m_loads; }

    // Re-applies the screen fit after the window changed size.
    void screenResized(ui::IntSize screen);

private:
    SceneContext& m_context;
    const SceneRegistry& m_registry;
    std::unique_ptr<Scene> m_current;
    std::optional<std::string> m_pending;
    ui::InputRouter m_input;
    int m_loads = 0;
};

} // namespace brastel
