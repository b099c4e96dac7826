/*
 * Filters SDL mouse, wheel and finger events and converts their positions to output pixels. Mouse
 * and wheel positions arrive in window points and are scaled by pointsToPixels; finger positions
 * are fractions and are multiplied by the output size. Pointer translation keeps state between
 * calls: a finger gets its number when first seen and gives it up on release, so its events must
 * be translated in order, once each.
 */
#include "platform/sdl/sdl_input.h"

#include <map>

namespace brastel::sdl {

namespace {

// A window 800 points wide with 1600 pixels of output turns x = 100 into 200. Without a window, or
// with a zero window size, the ratio is 1.
ui::Vec2 pointsToPixels(SDL_Window* window, ui::IntSize output, int x, int y) {
    int ww = output.w, wh = output.h;
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    const float sx = ww > 0 ? static_cast<float>(output.w) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(output.h) / static_cast<float>(wh) : 1.0f;
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// Finger ids are 64-bit and arbitrary; gestures want small stable numbers.
int fingerPointer(SDL_FingerID id, bool release) {
    // The table is shared by all callers and has no lock, so calls belong on one thread.
    static std::map<SDL_FingerID, int> ids;
    static int next = 1;
    auto it = ids.find(id);
    int pointer;
    if (it == ids.end()) {
        pointer = next++;
        // Restarts at 1, not 0, because 0 is the mouse.
        if (next > 1000000) next = 1;
        ids[id] = pointer;
    } else {
        pointer = it->second;
    }
    // Erased only after the number is read, so the release still carries it. A first finger is 1
    // from press to release; touching again, even with the same SDL id, makes it 2.
    if (release) ids.erase(id);
    return pointer;
}

} // namespace

std::optional<WheelInput> translateWheel(const SDL_Event& e, SDL_Window* window, ui::IntSize output) {
    if (e.type != SDL_MOUSEWHEEL || e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
    // SDL negates the amounts when the direction is flipped; multiplying by -1 restores the usual
    // sign.
    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    return WheelInput{pointsToPixels(window, output, e.wheel.mouseX, e.wheel.mouseY),
                      {e.wheel.preciseX * flip, e.wheel.preciseY * flip}};
}

std::optional<PointerInput> translatePointer(const SDL_Event& e, SDL_Window* window, ui::IntSize output) {
    using K = PointerInput::Kind;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
        return PointerInput{e.type == SDL_MOUSEBUTTONDOWN ? K::Down : K::Up, 0,
                            pointsToPixels(window, output, e.button.x, e.button.y)};
    case SDL_MOUSEMOTION:
        // For motion, state is a mask of all held buttons, so a drag counts as long as the left
        // one is among them.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) return std::nullopt;
        return PointerInput{K::Move, 0, pointsToPixels(window, output, e.motion.x, e.motion.y)};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are 0..1 across the window.
        const ui::Vec2 p{e.tfinger.x * static_cast<float>(output.w), e.tfinger.y * static_cast<float>(output.h)};
        const K kind = e.type == SDL_FINGERDOWN ? K::Down : e.type == SDL_FINGERUP ? K::Up : K::Move;
        return PointerInput{kind, fingerPointer(e.tfinger.fingerId, kind == K::Up), p};
    }
    default:
        return std::nullopt;
    }
}

std::optional<ui::Vec2> translateHover(const SDL_Event& e, SDL_Window* window, ui::IntSize output) {
    // Requiring an empty mask keeps hover and drag apart: a left drag goes to translatePointer,
    // and motion with only another button held yields neither.
    if (e.type != SDL_MOUSEMOTION || e.motion.which == SDL_TOUCH_MOUSEID || e.motion.state != 0) return std::nullopt;
    return pointsToPixels(window, output, e.motion.x, e.motion.y);
}

} // namespace brastel::sdl
