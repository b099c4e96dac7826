// SDL mouse and touch events turned into pointer gestures in canvas units.
// A touch arrives twice (a finger event and a synthetic mouse event); only
// the finger event is used. The mouse is pointer 0, fingers 1 and up.
#pragma once

#include <optional>

#include <SDL.h>

#include "platform/ui/draw_tree.h"

namespace brastel::sdl {

struct PointerInput {
    enum class Kind { Down, Move, Up } kind;
    int pointerId;
    ui::Vec2 pixel; // renderer output pixels, y down
};

// A wheel turned: notches (y > 0 away from the user, x > 0 to the right)
// with the pointer at `pixel`.
struct WheelInput {
    ui::Vec2 pixel;
    ui::Vec2 notches;
};
std::optional<WheelInput> translateWheel(const SDL_Event& e, SDL_Window* window, ui::IntSize output);

// Translates one event; nullopt when it is not a pointer event we use (other
// buttons than the left, motion without a press, synthetic mouse from touch).
// `window` gives the ratio between window points and output pixels.
std::optional<PointerInput> translatePointer(const SDL_Event& e, SDL_Window* window, ui::IntSize output);

// The mouse moved with no button held: where it is now, for hover tips;
// nullopt for any other event.
std::optional<ui::Vec2> translateHover(const SDL_Event& e, SDL_Window* window, ui::IntSize output);

} // namespace brastel::sdl
