// Key chords as scripts write them: modifiers in any case and order, the
// other spellings of a key, and what is refused.
#include <gtest/gtest.h>

#include "platform/ui/key_chord.h"

namespace {

using brastel::ui::KeyChord;

// The canonical form is lower case with ctrl before shift. "+" is both separator and key: "ctrl++"
// names the plus key, while "ctrl+" ends without a key and is refused. An unknown modifier or key
// refuses the whole chord.
TEST(KeyChord, ParsesWhatScriptsWrite) {
    struct {
        const char* text;
        const char* canonical; // nullptr: refused
    } cases[] = {
        {"escape", "escape"},
        {"Esc", "escape"},
        {"enter", "return"},
        {"ctrl+z", "ctrl+z"},
        {"Ctrl+Shift+Z", "ctrl+shift+z"},
        {"shift+ctrl+z", "ctrl+shift+z"},
        {"shift+right", "shift+right"},
        {"+", "plus"},
        {"ctrl++", "ctrl+plus"},
        {"-", "minus"},
        {"PgDn", "pagedown"},
        {"alt+7", "alt+7"},
        {"ctrl+nosuchkey", nullptr},
        {"super+z", nullptr},
        {"", nullptr},
        {"ctrl+", nullptr},
    };
    for (const auto& c : cases) {
        const auto chord = KeyChord::parse(c.text);
        // Refused rows end here, because an empty result must not be dereferenced below.
        if (!c.canonical) {
            EXPECT_FALSE(chord) << "text: \"" << c.text << "\"";
            continue;
        }
        ASSERT_TRUE(chord) << "text: \"" << c.text << "\"";
        EXPECT_EQ(chord->toString(), c.canonical) << "text: \"" << c.text << "\"";
    }
}

// A modifier flag left out means that the modifier must not be held, so one flag does not match a
// chord with two. Alt counts as well, although no flag is passed for it.
TEST(KeyChord, IsMatchesTheModifiersExactly) {
    const KeyChord redo = *KeyChord::parse("ctrl+shift+z");
    EXPECT_TRUE(redo.is("z", true, true));
    EXPECT_FALSE(redo.is("z", true));
    EXPECT_FALSE(KeyChord::parse("alt+escape")->is("escape"));
}

} // namespace
