// Scenes: a named view tree with one controller, built in code by a builder
// registered under the scene's name ("S_Start", "S_Main", "S_Face"). The
// director (scene_director.h) loads them; a change requested inside a handler
// takes effect at the end of the frame and destroys every view, timer and
// task of the old scene.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/http_client.h"
#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/link_opener.h"
#include "platform/screen_capture.h"
#include "platform/services.h"
#include "platform/share_sheet.h"
#include "platform/ui/audio.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/key_chord.h"
#include "platform/ui/recent_colours.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/sprite.h"
#include "platform/ui/view.h"

class obj_msgPanel;

namespace brastel {

class BusyIndicator;
class Scene;

// The world a scene works in, handed to every builder and controller: every
// platform service a scene may use, each behind a small interface with a fake
// (core/scene_fakes.h fills a context with fakes for tests). It outlives every
// scene; the app (or a test) owns it and fills every pointer. Scene code
// reaches the outside world only through here.
struct SceneContext {
    ui::Scheduler* scheduler = nullptr;
    ui::SpriteLoader* sprites = nullptr;
    ui::Audio* audio = nullptr;
    Clock* clock = nullptr;
    Services* services = nullptr;
    HttpClient* http = nullptr;          // the sharing server's requests
    ScreenCapture* capture = nullptr;    // the drawn frame, read back
    ShareSheet* shareSheet = nullptr;    // handing a picture and link to other apps
    LinkOpener* links = nullptr;         // the user's browser
    Clipboard* clipboard = nullptr;
    FileDialog* fileDialog = nullptr;    // the desktop's file dialog; null: type a path
    // The colours the user applied last, shared by every colour picker and
    // kept in the preference store (core/recent_colours_prefs.h); null: the
    // pickers show no recent row.
    ui::RecentColours* recentColours = nullptr;
    // Screen size in pixels, for the screen-fit rule; kept current by the app.
    ui::IntSize screen{540, 960};
    // Loads the named scene at the end of the current frame (the last request
    // of a frame wins). Unknown names are reported and ignored.
    std::function<void(std::string)> requestScene;
    // Opens a URL in the user's browser (the link buttons); false when there
    // is no browser to hand it to.
    bool openUrl(const std::string& url) const { return links && links->open(url); }
    // Shows `text` in the current scene's message panel: what the user must
    // hear of when no panel of its own can say it. Set by the scene director;
    // null (nothing shown) outside one.
    std::function<void(const std::string&)> tellUser;
    // The clock's local unix seconds (the time every stored stamp uses).
    int64_t now() const { return clock->localUnixSeconds(); }
    // Lets go of artwork no view holds any more (after a strip or a design
    // was replaced).
    void releaseUnusedSprites() const {
        if (sprites) sprites->releaseUnused();
    }

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the
    // range is empty. Seeded from the clock, or fixed by the headless driver.
    int randomRange(int minInclusive, int maxExclusive);
    std::mt19937 random{12345};

    PrefStore& prefs() const { return *services->prefs; }
};

// A controller: the scene's logic. Created with the scene, destroyed with it.
class SceneController {
public:
    virtual ~SceneController() = default;
    // The scene's start handler: runs once, after the layout exists and the
    // screen fit was applied, at the end of the frame that loaded the scene.
    virtual void start() {}
    // Runs every frame while the scene is current, after timers and tasks.
    virtual void update() {}
    // A key pressed while no field takes typing; returns whether it was used.
    virtual bool key(const ui::KeyChord&) { return false; }
    // Owner handle for timers and tasks that should live as long as this
    // controller (and so as long as its scene).
    ui::Owner owner() const { return m_token; }

private:
    std::shared_ptr<int> m_token = std::make_shared<int>(0);
};

class Scene {
public:
    Scene(std::string name, SceneContext& context);
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    SceneContext& context() const { return m_context; }

    // The user-interface root: canvas units, origin at the screen centre, y
    // up. It is unnamed so view paths start at the scene's own names.
    ui::View& root() const { return *m_root; }

    // How the canvas fits the screen; CanvasControl adjusts `match`.
    ui::CanvasScaler& scaler() { return m_scaler; }
    const ui::CanvasScaler& scaler() const { return m_scaler; }
    ui::Rgba backgroundColour() const { return m_background; }
    void setBackgroundColour(ui::Rgba c) { m_background = c; }

    template <class T>
    T* setController(std::unique_ptr<T> c) {
        T* raw = c.get();
        m_controller = std::move(c);
        return raw;
    }
    SceneController* controller() const { return m_controller.get(); }
    template <class T>
    T* controllerAs() const {
        return dynamic_cast<T*>(m_controller.get());
    }

    // The scene's own message panel and busy indicator, when it has them.
    obj_msgPanel* msgPanel() const { return m_msgPanel; }
    void setMsgPanel(obj_msgPanel* panel) { m_msgPanel = panel; }
    BusyIndicator* busyIndicator() const { return m_busy; }
    void setBusyIndicator(BusyIndicator* busy) { m_busy = busy; }

    // The part of the canvas the screen shows (at least the reference canvas
    // along the matched axis; more along the other on unusual shapes), for
    // layouts that pin views to the screen's edges.
    ui::Vec2 visibleCanvas() const { return m_scaler.visibleCanvas(m_context.screen); }

    // Expires when the scene is destroyed.
    ui::Owner owner() const { return m_token; }

    // Applies the screen fit for the current screen size (CanvasControl),
    // starting from the scene's own scaling (match the width), then calls the
    // layout handler. Runs when the scene is created, when it starts and
    // whenever the window changes size.
    void fitScreen();
    // Called with visibleCanvas() after every fit: the place for views pinned
    // to the screen's edges or sized to cover it.
    void setLayoutHandler(std::function<void(ui::Vec2 visible)> handler);
    // One more handler, for a panel that keeps its own views to the screen
    // or to other views; handlers run in the order added, after the scene's own.
    void addLayoutHandler(std::function<void(ui::Vec2 visible)> handler);
    void setOwnMatch(float match) { m_ownMatch = match; }

private:
    std::string m_name;
    SceneContext& m_context;
    std::shared_ptr<int> m_token = std::make_shared<int>(0);
    ui::CanvasScaler m_scaler;
    float m_ownMatch = 0;
    std::function<void(ui::Vec2)> m_layout;
    std::vector<std::function<void(ui::Vec2)>> m_panelLayouts;
    ui::Rgba m_background{0.08f, 0.07f, 0.10f, 1};
    std::unique_ptr<SceneController> m_controller;
    std::unique_ptr<ui::View> m_root;
    obj_msgPanel* m_msgPanel = nullptr;
    BusyIndicator* m_busy = nullptr;
};

// Builds a scene: creates the Scene, its layout under root() and its
// controller. The controller's start() runs afterwards, called by the director.
using SceneBuilder = std::function<std::unique_ptr<Scene>(SceneContext&)>;

// Scene builders by scene name.
class SceneRegistry {
public:
    void add(std::string name, SceneBuilder builder);
    const SceneBuilder* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, SceneBuilder, std::less<>> m_builders;
};

} // namespace brastel
