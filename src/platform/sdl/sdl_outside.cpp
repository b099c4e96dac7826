#include "platform/sdl/sdl_outside.h"

#include "platform/log.h"

namespace brastel::sdl {

std::optional<CapturedImage> readBack(SDL_Renderer* renderer, std::string* error) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        if (error) *error = std::string("cannot read the frame size: ") + SDL_GetError();
        return std::nullopt;
    }
    CapturedImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
        if (error) *error = std::string("cannot read the frame back: ") + SDL_GetError();
        return std::nullopt;
    }
    return image;
}

std::optional<CapturedImage> SdlScreenCapture::capture(std::string* error) { return readBack(m_renderer, error); }

bool SdlClipboard::setText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    logWarning(std::string("cannot set the clipboard: ") + SDL_GetError());
    return false;
}

std::string SdlClipboard::text() const {
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    SDL_free(t);
    return out;
}

bool SdlLinkOpener::open(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    logWarning("cannot open " + url + ": " + SDL_GetError());
    return false;
}

} // namespace brastel::sdl
