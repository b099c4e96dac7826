// SDL key events turned into our own key chords (platform/ui/key_chord.h),
// so scene code never sees an SDL key code.
#pragma once

#include <optional>

#include <SDL.h>

#include "platform/ui/key_chord.h"

namespace brastel::sdl {

// The chord of a key press; nullopt for releases, lone modifiers and keys the
// app has no use for.
std::optional<ui::KeyChord> translateKey(const SDL_Event& e);

} // namespace brastel::sdl
