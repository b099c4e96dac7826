// A key press with its modifiers, as our own event: the SDL layer turns key
// events into these (platform/sdl/sdl_keys.h) and the headless driver reads
// them from text ("ctrl+shift+z", "escape", "shift+right").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brastel::ui {

struct KeyChord {
    // Lower-case key name: a letter or digit, or one of "escape", "return",
    // "backspace", "delete", "left", "right", "up", "down", "plus", "minus",
    // "pageup", "pagedown", "home", "end", "tab", "space".
    std::string key;
    bool ctrl = false, shift = false, alt = false;

    bool operator==(const KeyChord&) const = default;
    bool is(std::string_view k, bool withCtrl = false, bool withShift = false) const {
        return key == k && ctrl == withCtrl && shift == withShift && !alt;
    }
    // "ctrl+shift+z": modifiers in that order, then the key.
    std::string toString() const;
    // Reads "ctrl+z", "Shift+Right", "escape", "enter" (= return), "+" and
    // "-"; nullopt for an unknown key or modifier.
    static std::optional<KeyChord> parse(std::string_view text);
};

} // namespace brastel::ui
