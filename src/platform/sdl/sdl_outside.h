// The SDL side of the outside world a scene reaches through its context:
// reading the renderer back and the clipboard.
#pragma once

#include <functional>
#include <vector>

#include <SDL.h>

#include "platform/clipboard.h"
#include "platform/screen_capture.h"

namespace brastel::sdl {

class SdlRenderBackend;

// Reads the renderer's current target (call after drawing, before
// presenting), and draws pictures offscreen into a target texture through
// the app's own backend. The app calls frameEnded() after each frame it draws.
class SdlScreenCapture final : public ScreenCapture {
public:
    SdlScreenCapture(SDL_Renderer* renderer, SdlRenderBackend* backend) : m_renderer(renderer), m_backend(backend) {}
    std::optional<CapturedImage> capture(std::string* error = nullptr) override;
    void atFrameEnd(std::function<void()> hook) override { m_hooks.push_back(std::move(hook)); }
    bool frameEndPending() const override { return !m_hooks.empty(); }
    bool renderPicture(const PictureSpec& spec, int stripRows, const PictureStrip& strip,
                       std::string* error = nullptr) override;
    // Runs the hooks that waited for this frame (hooks they add wait for the
    // next one).
    void frameEnded();

private:
    SDL_Renderer* m_renderer;
    SdlRenderBackend* m_backend;
    std::vector<std::function<void()>> m_hooks;
};

class SdlClipboard final : public Clipboard {
public:
    bool setText(const std::string& text) override;
    std::string text() const override;
};

// The frame of `renderer` read back as RGBA (the screenshot and the capture).
std::optional<CapturedImage> readBack(SDL_Renderer* renderer, std::string* error);

} // namespace brastel::sdl
