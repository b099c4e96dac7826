// What the store's notice says for each start-up report, and how its card
// breaks long lines.
#include <gtest/gtest.h>

#include "browser/store_message_panel.h"
#include "browser/store_notice.h"

using brastel::StoreReport;

// Runs storeNotice over a table of reports. Loaded::Current appears twice with opposite results:
// without files set aside there is no notice, with them there is one, so the load result alone
// does not decide.
TEST(StoreNotice, SaysWhatLoadedAndWhereTheDamagedCopyIs) {
    StoreReport aside;
    aside.directory = "/home/u/.local/share/brastel";
    // Two files are set aside, but the expected location names just the first.
    aside.setAside = {"FILENAME_SAVEDATA.damaged-20261223-101010", "FILENAME_CHK.damaged-20261223-101010"};
    struct Case {
        const char* what;
        StoreReport::Loaded loaded;
        int restored;
        bool withFiles;
        const char* title; // empty: no notice
        const char* says;
    } cases[] = {
        {"ordinary start", StoreReport::Loaded::Current, 5, false, "", ""},
        {"first start", StoreReport::Loaded::FirstStart, 0, false, "", ""},
        {"previous generation", StoreReport::Loaded::Previous, 2, true, "Your last save was damaged",
         "2 designs restored"},
        {"previous, one design", StoreReport::Loaded::Previous, 1, true, "Your last save was damaged",
         "1 design restored"},
        {"nothing loaded", StoreReport::Loaded::Nothing, 0, true, "Your saved designs could not be read",
         "the list is empty"},
        {"an old copy set aside", StoreReport::Loaded::Current, 4, true, "A damaged copy was set aside",
         "4 designs"},
    };
    for (const Case& c : cases) {
        StoreReport r = c.withFiles ? aside : StoreReport{};
        r.loaded = c.loaded;
        r.restoredDesigns = c.restored;
        const auto notice = brastel::storeNotice(r);
        // An empty title marks a case where storeNotice must return nothing, so there is no notice
        // to look into.
        if (*c.title == 0) {
            EXPECT_FALSE(notice) << c.what;
            continue;
        }
        ASSERT_TRUE(notice) << c.what;
        EXPECT_EQ(notice->title, c.title) << c.what;
        // Searching for a phrase still tells singular from plural: "1 design restored" does not
        // occur in "1 designs restored".
        EXPECT_NE(notice->message.find(c.says), std::string::npos) << c.what << ": " << notice->message;
        EXPECT_EQ(notice->where, "Kept in /home/u/.local/share/brastel as\nFILENAME_SAVEDATA.damaged-20261223-101010")
            << c.what;
    }
}

// A break at a space drops the space, one after a slash keeps the slash, and a word longer than
// the width stays whole. At width 9, "one two" takes 7 columns and " three" would make it 13, so a
// new line starts. At width 7, three Japanese characters fill 6 columns and a fourth would need 8.
TEST(StoreNotice, LinesBreakAtSpacesAndBetweenFolders) {
    struct Case {
        std::string text;
        size_t width;
        std::string wrapped;
    } cases[] = {
        {"short", 10, "short"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"kept\n\nhere", 20, "kept\n\nhere"},
        {"/home/someone/designs/a.brastel", 14, "/home/someone/\ndesigns/\na.brastel"},
        {"naïve café", 6, "naïve\ncafé"}, // counted by character, not byte
        {"averyveryverylongword end", 8, "averyveryverylongword\nend"},
        // Japanese has no spaces: a break between any two characters, two
        // columns each, never before a closing mark.
        {"保存したデザインです。", 8, "保存した\nデザイン\nです。"},
        {"壊れた「コピー」です", 7, "壊れた\n「コピ\nー」で\nす"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapLines(c.text, c.width), c.wrapped) << c.text;
}
