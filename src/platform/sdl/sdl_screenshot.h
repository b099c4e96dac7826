// Reads the renderer's current target back and writes it as a PNG (with
// alpha). Call after drawing a frame and before presenting it.
#pragma once

#include <filesystem>
#include <string>

#include <SDL.h>

namespace brastel::sdl {

// False with a message in `error` when reading or writing fails.
bool saveScreenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string* error = nullptr);

// The pixel (r, g, b, a) at x, y of a surface in any format (for tests).
SDL_Color surfacePixel(SDL_Surface* surface, int x, int y);

} // namespace brastel::sdl
