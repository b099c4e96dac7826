// The running app without its platform loop: the scene director, scheduler,
// renderer, sprites and input, stepped one frame at a time. The window loop
// (app_run.cpp) and the headless driver both drive this.
#pragma once

#include <functional>

#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

#include "core/scene_director.h"
#include "platform/desktop_share_sheet.h"
#include "net/curl_http_client.h"
#include "platform/sdl/sdl_outside.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sprite_loader.h"
#include "platform/ui/key_chord.h"

#include "app/editing_keeper.h"

namespace brastel {

class AppShell {
public:
    // `renderer` (of a window or of a surface) and `audio` stay the caller's
    // and must outlive the shell; `window` may be null (headless).
    AppShell(SDL_Renderer* renderer, SDL_Window* window, std::filesystem::path assets, ui::Audio& audio,
             Services& services);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Loads the first scene (at once, not at the end of a frame), after the
    // design kept at the last close has become the live design.
    bool start(const std::string& firstScene = "S_Start");
    // The app closes: the design being edited is kept.
    void finish();

    // Feeds one SDL event: pointer input goes to the scene, window changes
    // resize the canvas. Returns false for SDL_QUIT.
    bool handleEvent(const SDL_Event& e);

    // One key chord (from SDL or the headless driver): the shown field that
    // takes typing gets its editing keys, else the scene's controller; an
    // Escape nobody used closes the message panel. Returns whether it was used.
    bool handleKey(const ui::KeyChord& key);

    // One frame at scheduler time `now` (seconds): due timers, tasks, pumps,
    // the controller's update, deferred destruction and a pending scene
    // change, in that order.
    void step(double now);
    // Runs first in every step (the app's own hand-over of links).
    std::function<void()> m_beforeStep;

    bool needsRedraw() const;
    // Draws the current scene into the renderer's target (no present).
    void draw();

    // Pointer gestures in screen pixels (the headless driver's taps and drags).
    void pointerDown(int id, ui::Vec2 pixel);
    void pointerDownOn(ui::View* target, int id, ui::Vec2 pixel);
    void pointerMove(int id, ui::Vec2 pixel);
    void pointerUp(int id, ui::Vec2 pixel);
    // A mouse wheel turned by `notches` with the pointer at `pixel`; whether
    // a view used it.
    bool wheel(ui::Vec2 pixel, ui::Vec2 notches);
    ui::Vec2 canvasToPixel(ui::Vec2 canvas) const;
    ui::Vec2 pixelToCanvas(ui::Vec2 pixel) const;

    ui::IntSize screen() const { return m_context.screen; }
    void resize(ui::IntSize screen);

    SceneDirector& director() { return *m_director; }
    Scene* scene() const { return m_director->current(); }
    ui::Scheduler& scheduler() { return m_scheduler; }
    SceneContext& context() { return m_context; }
    CurlHttpClient& http() { return m_http; }
    sdl::SdlRenderBackend& backend() { return m_backend; }
    sdl::SdlSpriteLoader& sprites() { return m_sprites; }
    SDL_Renderer* renderer() const { return m_renderer; }
    uint64_t framesDrawn() const { return m_framesDrawn; }

private:
    SDL_Renderer* m_renderer;
    SDL_Window* m_window;
    sdl::SdlRenderBackend m_backend;
    sdl::SdlSpriteLoader m_sprites;
    ui::Scheduler m_scheduler;
    // The outside world of the scenes (see SceneContext).
    CurlHttpClient m_http;
    sdl::SdlScreenCapture m_capture;
    SystemDesktop m_desktop;
    DesktopShareSheet m_shareSheet{m_desktop};
    // xdg-open started directly: SDL_OpenURL reports success even when no
    // xdg-open could be started, and the link buttons must hear of that.
    XdgLinkOpener m_links;
    sdl::SdlClipboard m_clipboard;
    ui::RecentColours m_recentColours;
    // Only with a window: a headless run has no desktop to open it on.
    std::unique_ptr<FileDialog> m_fileDialog;
    SceneContext m_context;
    SceneRegistry m_registry;
    std::unique_ptr<SceneDirector> m_director;
    EditingKeeper m_keeper;
    uint64_t m_framesDrawn = 0;
    bool m_forceRedraw = true;
    bool m_ownsRegistration = false;
};

} // namespace brastel
