/*
 * Copies rendered pixels into RGBA memory and wraps SDL's clipboard. Pixels come either from the
 * renderer's current target or from a picture drawn band by band into a temporary texture and
 * handed to a callback. The banded path borrows state the normal frame also uses (render target,
 * pixel origin, quad-copy switch) and puts it back before returning.
 */
#include "platform/sdl/sdl_outside.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/draw_tree.h"

namespace brastel::sdl {

std::optional<CapturedImage> readBack(SDL_Renderer* renderer, std::string* error) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        if (error) *error = std::string("cannot read the frame size: ") + SDL_GetError();
        return std::nullopt;
    }
    // Four bytes a pixel with no row padding, so 1920 × 1080 takes 8,294,400 bytes; widening
    // before the multiplication keeps the product out of int.
    CapturedImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4)};
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0) {
        if (error) *error = std::string("cannot read the frame back: ") + SDL_GetError();
        return std::nullopt;
    }
    return image;
}

std::optional<CapturedImage> SdlScreenCapture::capture(std::string* error) { return readBack(m_renderer, error); }

void SdlScreenCapture::frameEnded() {
    std::vector<std::function<void()>> due;
    // Emptying the member first lets a hook register another without growing the vector being
    // walked.
    due.swap(m_hooks);
    for (auto& hook : due) hook();
}

bool SdlScreenCapture::renderPicture(const PictureSpec& spec, int stripRows, const PictureStrip& strip,
                                     std::string* error) {
    const int w = spec.size.w, h = spec.size.h;
    if (!m_backend || w <= 0 || h <= 0 || stripRows <= 0) {
        if (error) *error = "nothing to draw";
        return false;
    }
    const int bandRows = std::min(stripRows, h);
    SDL_Texture* band = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, bandRows);
    if (!band) {
        if (error) *error = std::string("cannot make a drawing target: ") + SDL_GetError();
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    bool ok = SDL_SetRenderTarget(m_renderer, band) == 0;
    if (!ok && error) *error = std::string("cannot draw offscreen: ") + SDL_GetError();
    CapturedImage rows{w, bandRows, std::vector<uint8_t>(size_t(w) * size_t(bandRows) * 4)};
    // SDL's software renderer copies a mirrored sprite through a temporary
    // surface the size of the whole destination, unclipped: at 4 × a body
    // layer alone would need some 60 MB. Triangles are rasterised within the
    // band, so a picture drawn in bands uses those.
    const bool quadCopies = m_backend->quadCopies();
    // A piece of a banded picture takes the triangle path even when it fits in one band, as the
    // other pieces do.
    if (h > bandRows || spec.pieceOfBanded) m_backend->setQuadCopies(false);
    // Each pass calls beginFrame, so every band advances the frame count by which cached texts
    // age.
    for (int y = 0; ok && y < h; y += bandRows) {
        // With h = 1000 and 300-row bands, y runs 0, 300, 600, 900 and the last band has 100 rows.
        // The buffer keeps its full size, so rows past `height` are left over from the band
        // before.
        rows.height = std::min(bandRows, h - y);
        // The blend keeps alpha: a layer over a cleared, transparent target
        // leaves its own coverage as the pixel's alpha.
        m_backend->beginFrame(spec.clear);
        m_backend->setPixelOrigin(spec.originX, spec.originY + y);
        for (const ui::View* layer : spec.layers)
            if (layer) ui::drawTree(*layer, *m_backend, spec.canvasToPixels);
        // Reset ahead of the read, so that neither a failed read nor the callback leaves later
        // drawing shifted.
        m_backend->setPixelOrigin(0, 0);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        const SDL_Rect r{0, 0, w, rows.height};
        if (SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_RGBA32, rows.rgba.data(), w * 4) != 0) {
            if (error) *error = std::string("cannot read the picture back: ") + SDL_GetError();
            ok = false;
            break;
        }
        // `y` is the band's top row within the picture; returning false stops the remaining bands.
        if (!strip(rows, y)) {
            if (error) *error = "the picture was not finished";
            ok = false;
        }
    }
    m_backend->setQuadCopies(quadCopies);
    SDL_SetRenderTarget(m_renderer, previous);
    SDL_DestroyTexture(band);
    return ok;
}

bool SdlClipboard::setText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    logWarning(std::string("cannot set the clipboard: ") + SDL_GetError());
    return false;
}

std::string SdlClipboard::text() const {
    char* t = SDL_GetClipboardText();
    std::string out = t ? t : "";
    // SDL allocates the returned string for the caller, so it is freed once copied.
    SDL_free(t);
    return out;
}

} // namespace brastel::sdl
