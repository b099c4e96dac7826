/*
 * Converts key chords to and from text. parse() strips modifiers from the front one at a time,
 * then lower-cases the remaining key and maps its aliases to one name, so chords spelled
 * differently compare equal. toString() writes names that parse() reads back.
 */
#include "platform/ui/key_chord.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace brastel::ui {

namespace {

constexpr std::array<std::string_view, 16> kNamedKeys = {
    "escape", "return", "backspace", "delete", "left", "right", "up",  "down",
    "plus",   "minus",  "pageup",    "pagedown", "home", "end", "tab", "space"};

// Other spellings people and key tables use for the same keys.
std::string canonical(std::string k) {
    if (k == "enter") return "return";
    if (k == "esc") return "escape";
    if (k == "+" || k == "=") return "plus";
    if (k == "-") return "minus";
    if (k == "pgup") return "pageup";
    if (k == "pgdn") return "pagedown";
    if (k == "del") return "delete";
    return k;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter keeps bytes above 127 from reaching tolower() as negative
    // values, which is undefined.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

std::string KeyChord::toString() const {
    std::string out;
    if (ctrl) out += "ctrl+";
    if (alt) out += "alt+";
    if (shift) out += "shift+";
    return out + key;
}

std::optional<KeyChord> KeyChord::parse(std::string_view text) {
    KeyChord chord;
    // The last part is the key; a trailing "+" (as in "ctrl++") is the plus key.
    while (true) {
        const size_t plus = text.find('+');
        // For "ctrl++" the first round takes "ctrl" and leaves "+", whose plus is the last
        // character, so the loop stops and the key becomes "plus". "ctrl+" stops at once and fails
        // as an unknown key.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        const std::string mod = lower(text.substr(0, plus));
        if (mod == "ctrl" || mod == "control") chord.ctrl = true;
        else if (mod == "shift") chord.shift = true;
        else if (mod == "alt") chord.alt = true;
        else return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    if (text.size() > 1 && text.back() == '+' && text[text.size() - 2] == '+') text = "+";
    chord.key = canonical(lower(text));
    // Empty text is neither a single character nor a named key, so it gives nullopt.
    const bool single = chord.key.size() == 1 && std::isalnum(static_cast<unsigned char>(chord.key[0]));
    if (!single && std::find(kNamedKeys.begin(), kNamedKeys.end(), chord.key) == kNamedKeys.end()) return std::nullopt;
    return chord;
}

} // namespace brastel::ui
