#include "platform/sdl/sdl_keys.h"

namespace brastel::sdl {

namespace {

const char* keyName(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return "escape"; // a phone's back key closes as Escape does
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "return";
    case SDLK_BACKSPACE: return "backspace";
    case SDLK_DELETE: return "delete";
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    // "+" is Shift+= on most layouts; either spells the plus key.
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return "plus";
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return "minus";
    case SDLK_PAGEUP: return "pageup";
    case SDLK_PAGEDOWN: return "pagedown";
    case SDLK_HOME: return "home";
    case SDLK_END: return "end";
    case SDLK_TAB: return "tab";
    case SDLK_SPACE: return "space";
    default: return nullptr;
    }
}

} // namespace

std::optional<ui::KeyChord> translateKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN) return std::nullopt;
    const SDL_Keycode k = e.key.keysym.sym;
    ui::KeyChord chord;
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) chord.key = std::string(1, char(k));
    else if (const char* name = keyName(k)) chord.key = name;
    else return std::nullopt;
    const Uint16 mod = e.key.keysym.mod;
    chord.ctrl = (mod & KMOD_CTRL) != 0;
    chord.alt = (mod & KMOD_ALT) != 0;
    // Shift is part of the plus key itself on most layouts, not a chord.
    chord.shift = (mod & KMOD_SHIFT) != 0 && chord.key != "plus";
    return chord;
}

} // namespace brastel::sdl
