/*
 * Gathers the renderer, sprites, scheduler, HTTP client and desktop services into one SceneContext
 * and runs the current scene on them. Pointer input arrives as SDL events or direct calls, is
 * converted from screen pixels to canvas units and goes to the director's input, while keys go to
 * the scene itself. step() advances time and applies scene changes, draw() paints, and
 * needsRedraw() tells the caller whether painting is due. The methods allow for there being no
 * current scene.
 */
#include "app/app_shell.h"

#include "app/go_start.h"
#include "app/scene_table.h"
#include "net/util_net.h"
#include "core/msg_panel.h"
#include "core/recent_colours_prefs.h"
#include "editor/design_history.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/ui/button_view.h"
#include "platform/log.h"
#include "platform/ui/draw_tree.h"
#include "platform/ui/text_entry.h"

namespace brastel {

// The context holds plain pointers to this shell's own members, so it is valid only as long as the
// shell and must be filled before the director, which works on it, is created.
AppShell::AppShell(SDL_Renderer* renderer, SDL_Window* window, std::filesystem::path assets, ui::Audio& audio,
                   Services& services)
    : m_renderer(renderer), m_window(window), m_backend(renderer), m_sprites(m_backend, std::move(assets)),
      m_http(m_scheduler), m_capture(renderer, &m_backend), m_keeper(services) {
    m_context.scheduler = &m_scheduler;
    m_context.sprites = &m_sprites;
    m_context.audio = &audio;
    m_context.clock = services.clock;
    m_context.services = &services;
    m_context.screen = m_backend.outputSize();
    m_context.http = &m_http;
    m_context.capture = &m_capture;
    m_context.shareSheet = &m_shareSheet;
    m_context.links = &m_links;
    m_context.clipboard = &m_clipboard;
    if (services.prefs) keepRecentColoursIn(m_recentColours, *services.prefs);
    m_context.recentColours = &m_recentColours;
    if (window) m_fileDialog = ZenityFileDialog::ifInstalled();
    if (m_fileDialog) {
        m_context.fileDialog = m_fileDialog.get();
        // Added only when a dialog exists, so the pump can use m_fileDialog without a null check.
        m_scheduler.addPump([this] { return m_fileDialog->poll(); });
    }
    // Without a clock the generator keeps its initial seed.
    if (services.clock) m_context.random.seed(static_cast<uint32_t>(services.clock->localUnixSeconds()));
    ui::setSpriteLoader(&m_sprites);
    ui::ButtonView::setPressSound([&audio] { audio.playClick(); });
    // The title scene's registration step, over this shell's HTTP client and
    // preference store, unless a test installed its own.
    if (!DeviceRegistration::current().installed()) {
        // Remembered so that the destructor clears only what this shell installed and leaves a
        // test's registration in place.
        m_ownsRegistration = true;
        DeviceRegistration::current() = {
            [this] { return util_Net::isInit(m_context.prefs()); },
            [this] { return util_Net::getUUID(m_context.prefs()); },
            [this](std::function<void(int64_t, int32_t)> done) { return util_Net::PostUUData(m_context, std::move(done)); }};
    }
    registerScenes(m_registry);
    m_director = std::make_unique<SceneDirector>(m_context, m_registry);
}

AppShell::~AppShell() {
    // The director goes first, while the registration, press sound and sprite loader are still
    // set. Left to member destruction, it would go only after this body had cleared them.
    m_director.reset();
    // The three callbacks capture this shell, so a call after its destruction would reach freed
    // memory.
    if (m_ownsRegistration) DeviceRegistration::current() = {};
    ui::applyPendingDestroys();
    ui::ButtonView::setPressSound(nullptr);
    ui::setSpriteLoader(nullptr);
}

// The kept design must be live before the first scene is requested, or that scene could start from
// the wrong one. Returns false if the request is refused or the change does not take place.
bool AppShell::start(const std::string& firstScene) {
    m_keeper.loadAtStart();
    if (!m_director->request(firstScene)) return false;
    return m_director->applyPending();
}

// With no scene the name is empty, which the keeper does not count as an editor, so nothing is
// written.
void AppShell::finish() { m_keeper.finish(scene() ? scene()->name() : ""); }

// Each kind of event is tried in turn and the first match ends the call. Only SDL_QUIT gives
// false; an event nobody used still gives true, so the result says whether to go on running, not
// whether the event was handled.
bool AppShell::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) return false;
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
            resize(m_backend.outputSize());
        // The window's contents may be lost although no view has changed, so the views' own redraw
        // flags would not bring them back.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED) m_forceRedraw = true;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) m_director->input().hover(std::nullopt);
        return true;
    }
    if (e.type == SDL_TEXTINPUT) {
        // Typed characters come this way, already composed by SDL; handleKey gets only key chords
        // such as backspace. Text with no field to take it is dropped.
        if (ui::TextEntry* entry = scene() ? ui::findTextEntry(scene()->root()) : nullptr) entry->typeText(e.text.text);
        return true;
    }
    if (auto key = sdl::translateKey(e)) {
        handleKey(*key);
        return true;
    }
    if (auto w = sdl::translateWheel(e, m_window, m_backend.outputSize())) {
        wheel(w->pixel, w->notches);
        return true;
    }
    if (auto h = sdl::translateHover(e, m_window, m_backend.outputSize())) {
        m_director->input().hover(pixelToCanvas(*h));
        return true;
    }
    if (auto p = sdl::translatePointer(e, m_window, m_backend.outputSize())) {
        switch (p->kind) {
        case sdl::PointerInput::Kind::Down: pointerDown(p->pointerId, p->pixel); break;
        case sdl::PointerInput::Kind::Move: pointerMove(p->pointerId, p->pixel); break;
        case sdl::PointerInput::Kind::Up: pointerUp(p->pointerId, p->pixel); break;
        }
    }
    return true;
}

bool AppShell::handleKey(const ui::KeyChord& key) {
    Scene* s = scene();
    if (!s) return false;
    if (ui::TextEntry* entry = ui::findTextEntry(s->root())) {
        // A field that takes typing keeps the keyboard: the editor's keys
        // must not act behind it.
        if (key.is("backspace")) entry->backspace();
        // Ctrl+V pastes through the scene's clipboard, which a headless run
        // keeps to itself.
        else if (key.is("v", true)) {
            if (m_context.clipboard) entry->typeText(m_context.clipboard->text());
        } else if (key.is("return")) entry->accept();
        else if (key.is("escape")) entry->cancel();
        else return false;
        return true;
    }
    // Reached only when no text field is present. The controller has first call on Escape, so the
    // panel closes only if the controller leaves the key unused.
    if (SceneController* c = s->controller(); c && c->key(key)) return true;
    if (key.is("escape"))
        if (obj_msgPanel* msg = s->msgPanel(); msg && msg->shownInHierarchy()) {
            msg->hidePanl();
            return true;
        }
    return false;
}

// Timers and the controller run before the undo history and the keeper look at the design, so both
// see this frame's changes. The scene change comes last, so nothing earlier in the step loses its
// scene midway.
void AppShell::step(double now) {
    if (m_beforeStep) m_beforeStep();
    m_scheduler.beginFrame(now);
    m_scheduler.runDue();
    if (Scene* s = scene())
        if (SceneController* c = s->controller()) c->update();
    // A change to the design becomes one undo step once no pointer is held,
    // so a drag or a held button is one step however many frames it took.
    if (!m_director->input().gestureActive()) editor::DesignHistory::instance().record();
    m_keeper.tick(now, scene() ? std::string_view(scene()->name()) : std::string_view());
    ui::applyPendingDestroys();
    if (m_director->applyPending()) m_forceRedraw = true;
}

bool AppShell::needsRedraw() const {
    // A waiting capture is served only from draw(), so it needs a frame even when the picture has
    // not changed.
    if (m_forceRedraw || m_capture.frameEndPending()) return true;
    const Scene* s = scene();
    return s && s->root().needsRedraw();
}

void AppShell::draw() {
    Scene* s = scene();
    m_backend.beginFrame(s ? s->backgroundColour() : ui::Rgba{0, 0, 0, 1});
    if (s) {
        ui::drawTree(s->root(), m_backend, s->scaler().canvasToScreen(m_context.screen));
        // Cleared only after the tree is drawn, so that needsRedraw() stays false until a view
        // changes again.
        s->root().clearRedraw();
    }
    // The frame is complete but not yet shown: what waits for a finished
    // frame (a screenshot, a read-back) runs now.
    m_capture.frameEnded();
    m_backend.endFrame();
    m_forceRedraw = false;
    ++m_framesDrawn;
}

// The inverse of canvasToPixel; both use a default scaler when there is no scene.
ui::Vec2 AppShell::pixelToCanvas(ui::Vec2 pixel) const {
    const Scene* s = scene();
    const ui::CanvasScaler scaler = s ? s->scaler() : ui::CanvasScaler{};
    return scaler.screenToCanvas(m_context.screen, pixel);
}

ui::Vec2 AppShell::canvasToPixel(ui::Vec2 canvas) const {
    const Scene* s = scene();
    const ui::CanvasScaler scaler = s ? s->scaler() : ui::CanvasScaler{};
    return scaler.canvasToScreen(m_context.screen).apply(canvas);
}

void AppShell::pointerDown(int id, ui::Vec2 pixel) { m_director->input().pointerDown(id, pixelToCanvas(pixel)); }
void AppShell::pointerDownOn(ui::View* target, int id, ui::Vec2 pixel) {
    m_director->input().pointerDownOn(target, id, pixelToCanvas(pixel));
}
bool AppShell::wheel(ui::Vec2 pixel, ui::Vec2 notches) {
    return m_director->input().wheel(pixelToCanvas(pixel), notches);
}
void AppShell::pointerMove(int id, ui::Vec2 pixel) { m_director->input().pointerMove(id, pixelToCanvas(pixel)); }
void AppShell::pointerUp(int id, ui::Vec2 pixel) { m_director->input().pointerUp(id, pixelToCanvas(pixel)); }

// A size equal to the current one returns early, sparing the scene a new layout and the window a
// redraw.
void AppShell::resize(ui::IntSize screen) {
    if (screen == m_context.screen) return;
    m_director->screenResized(screen);
    m_forceRedraw = true;
}

} // namespace brastel
