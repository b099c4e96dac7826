// The SDL side of the outside world a scene reaches through its context:
// reading the renderer back, the clipboard and opening links.
#pragma once

#include <SDL.h>

#include "platform/clipboard.h"
#include "platform/link_opener.h"
#include "platform/screen_capture.h"

namespace brastel::sdl {

// Reads the renderer's current target (call after drawing, before presenting).
class SdlScreenCapture final : public ScreenCapture {
public:
    explicit SdlScreenCapture(SDL_Renderer* renderer) : m_renderer(renderer) {}
    std::optional<CapturedImage> capture(std::string* error = nullptr) override;

private:
    SDL_Renderer* m_renderer;
};

class SdlClipboard final : public Clipboard {
public:
    bool setText(const std::string& text) override;
    std::string text() const override;
};

class SdlLinkOpener final : public LinkOpener {
public:
    bool open(const std::string& url) override;
};

// The frame of `renderer` read back as RGBA (the screenshot and the capture).
std::optional<CapturedImage> readBack(SDL_Renderer* renderer, std::string* error);

} // namespace brastel::sdl
