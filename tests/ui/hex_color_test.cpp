// Colours as hex text: what the hex field accepts and shows, and the recent
// colours' list with its stored text.
#include "platform/ui/hex_color.h"
#include "platform/ui/recent_colours.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

namespace ui = brastel::ui;

// Takes channels as bytes, so rgb(0x33, 0x66, 0x99) is {0.2, 0.4, 0.6} with alpha 1. Values
// outside 0..255 are not clamped here.
ui::Rgba rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

// A short form doubles each digit, so "#aBc" is AA, BB, CC. White space is accepted around the
// text but not between digits, and the "#" may be left out but not repeated.
TEST(HexColor, ParsesTheFormsUsersTypeAndRefusesTheRest) {
    struct {
        const char* text;
        std::optional<ui::Rgba> expect;
    } cases[] = {
        {"#1A2B3C", rgb(0x1A, 0x2B, 0x3C)},
        {"1A2B3C", rgb(0x1A, 0x2B, 0x3C)},
        {"#1a2b3c", rgb(0x1A, 0x2B, 0x3C)},
        {"#aBc", rgb(0xAA, 0xBB, 0xCC)},
        {"abc", rgb(0xAA, 0xBB, 0xCC)},
        {"#000", rgb(0, 0, 0)},
        {"#FFFFFF", rgb(255, 255, 255)},
        {"  #336699\n", rgb(0x33, 0x66, 0x99)}, // a pasted line
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"#ab", std::nullopt},
        {"#GGGGGG", std::nullopt},
        {"#12 456", std::nullopt},
        {"##123456", std::nullopt},
        {"0x123456", std::nullopt},
        {"red", std::nullopt},
        {"#1A2B3C80", std::nullopt}, // no alpha: a design's colours have none
    };
    for (const auto& c : cases) {
        const std::optional<ui::Rgba> got = ui::parseHexColor(c.text);
        // An assertion rather than an expectation: it ends the test when one side is empty and the
        // other is not, so neither dereference below can meet an empty optional.
        ASSERT_EQ(got.has_value(), c.expect.has_value()) << "text: \"" << c.text << "\"";
        if (got) {
            EXPECT_EQ(*got, *c.expect) << "text: \"" << c.text << "\"";
        }
    }
}

// A channel is multiplied by 255 and rounded: 0.5 gives 127.5 and so 80, 0.25 gives 63.75 and so
// 40, 0.75 gives 191.25 and so BF. Values outside 0..1 stop at 00 or FF.
TEST(HexColor, FormatsInUpperCaseRoundingAndClamping) {
    struct {
        ui::Rgba colour;
        const char* expect;
    } cases[] = {
        {rgb(0x1A, 0x2B, 0x3C), "#1A2B3C"},
        {{0, 0, 0, 1}, "#000000"},
        {{1, 1, 1, 0.5f}, "#FFFFFF"},         // alpha is not written
        {{0.5f, 0.25f, 0.75f, 1}, "#8040BF"}, // nearest of 0..255
        {{-0.2f, 1.7f, 0.999f, 1}, "#00FFFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::formatHexColor(c.colour), c.expect);
    // What is written reads back as the same text.
    for (const auto& c : cases) EXPECT_EQ(ui::formatHexColor(*ui::parseHexColor(ui::formatHexColor(c.colour))), c.expect);
}

TEST(RecentColours, MostRecentFirstWithoutRepeatsAndAtMostTwelve) {
    ui::RecentColours recents;
    int saved = 0;
    // Counts notifications, so that the test can tell a reordering from an add that did nothing.
    recents.onChanged = [&saved](const ui::RecentColours&) { ++saved; };
    recents.add(rgb(1, 0, 0));
    recents.add(rgb(2, 0, 0));
    recents.add(rgb(3, 0, 0));
    EXPECT_EQ(recents.text(), "#030000,#020000,#010000");
    // Used again: moved to the front, not listed twice; a colour a hair off
    // is the same once written as hex.
    recents.add({1.0f / 255 + 0.0004f, 0, 0, 1});
    // The added red channel is 1.102 in bytes, which rounds to 01. It therefore matches the oldest
    // entry, and that entry moves to the front.
    EXPECT_EQ(recents.text(), "#010000,#030000,#020000");
    // Four adds, four notifications: moving a colour already listed changes the stored text too.
    EXPECT_EQ(saved, 4);
    // Twenty new colours overflow the list. With room for twelve, 29 down to 18 stay, and the
    // three colours from before drop off the old end.
    for (int i = 10; i < 30; ++i) recents.add(rgb(i, 0, 0));
    ASSERT_EQ(recents.colours().size(), ui::RecentColours::kMax);
    EXPECT_EQ(recents.colours().front(), rgb(29, 0, 0));
    EXPECT_EQ(recents.colours().back(), rgb(18, 0, 0));
}

TEST(RecentColours, StoredTextReadsBackAndDamageLosesOnlyTheDamagedEntries) {
    ui::RecentColours recents;
    for (int i = 0; i < 5; ++i) recents.add(rgb(i * 40, 255 - i, 7));
    ui::RecentColours again;
    // Loading has to keep the order of the text. Adding its entries one by one to the front would
    // reverse the list.
    again.load(recents.text());
    EXPECT_EQ(again.colours(), recents.colours());

    // Entries are judged one at a time: "#12", "zz" and the empty one are dropped, "#abcdef"
    // repeats "#ABCDEF", and "#000" is written back in its long form. Of thirteen colours the last
    // is lost, being the oldest. Stray bytes before a colour spoil that whole entry.
    struct {
        const char* stored;
        const char* expect;
    } cases[] = {
        {"", ""},
        {"#ABCDEF", "#ABCDEF"},
        {"#12,zz,#ABCDEF,,#abcdef,#000", "#ABCDEF,#000000"},
        {"not a list at all", ""},
        {"#111111,#222222,#333333,#444444,#555555,#666666,#777777,#888888,#999999,#AAAAAA,#BBBBBB,#CCCCCC,#DDDDDD",
         "#111111,#222222,#333333,#444444,#555555,#666666,#777777,#888888,#999999,#AAAAAA,#BBBBBB,#CCCCCC"},
        {"\xff\xfe#123456", ""},
    };
    for (const auto& c : cases) {
        ui::RecentColours r;
        bool told = false;
        // Set before the load, since a notification sent during it would otherwise go unnoticed.
        r.onChanged = [&told](const ui::RecentColours&) { told = true; };
        r.load(c.stored);
        EXPECT_EQ(r.text(), c.expect) << "stored: " << c.stored;
        EXPECT_FALSE(told) << "loading is not a change to store";
    }
}

TEST(RecentColours, WatchersHearChangesWhileTheirOwnerLives) {
    ui::RecentColours recents;
    auto owner = std::make_shared<int>(0);
    int heard = 0;
    // The watcher is tied to the owner's lifetime and needs no call to remove it. The callback
    // captures only the counter, so it does not keep the owner alive.
    recents.watch(owner, [&heard] { ++heard; });
    recents.add(rgb(1, 2, 3));
    EXPECT_EQ(heard, 1);
    // Drops the only strong reference, so the next add must pass this watcher by.
    owner.reset();
    recents.add(rgb(4, 5, 6));
    EXPECT_EQ(heard, 1);
}

} // namespace
