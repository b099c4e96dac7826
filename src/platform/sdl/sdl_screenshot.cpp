/*
 * Copies the renderer's pixels into memory, lays an SDL surface over them and encodes that as a
 * PNG; a separate helper reads single pixels of a surface.
 */
#include "platform/sdl/sdl_screenshot.h"

#include <vector>

#include <SDL_image.h>

#include "platform/sdl/sdl_outside.h"

namespace brastel::sdl {

bool saveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string* error) {
    std::optional<CapturedImage> frame = readBack(renderer, error);
    if (!frame) return false;
    const int w = frame->width, h = frame->height;
    std::vector<uint8_t>& pixels = frame->rgba;
    // The surface borrows the vector's memory, so frame has to outlive it; w * 4 is the row length
    // in bytes at four bytes a pixel.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = std::string("cannot wrap the frame: ") + SDL_GetError();
        return false;
    }
    std::error_code ec;
    // A folder that cannot be made shows up as a failed save below, which gives the message.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    const int rc = IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = "cannot write " + file.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

SDL_Color surfacePixel(SDL_Surface* surface, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return c;
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    // Rows are pitch bytes apart, padding included: with a pitch of 12 and 3 bytes a pixel, (2, 1)
    // starts at byte 18.
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
    Uint32 value = 0;
    SDL_memcpy(&value, p, static_cast<size_t>(bpp));
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    SDL_UnlockSurface(surface);
    return c;
}

} // namespace brastel::sdl
