// The desktop file dialog's command line: every argument one vector entry,
// so no title or file name is ever read by a shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/file_dialog.h"

// The save request is compared as a whole vector, so the order of the arguments counts as well as
// their text.
TEST(ZenityFileDialog, OneArgumentPerEntry) {
    // The quote, the space and $(here) must come out exactly as given, with no escaping added.
    const brastel::FileDialogRequest save{"Back up all designs…", true, "/home/u/it's $(here).brastel"};
    const std::vector<std::string> want = {"--file-selection", "--title=Back up all designs…",
                                           "--file-filter=Brastel designs | *.brastel", "--file-filter=All files | *",
                                           "--save", "--confirm-overwrite", "--filename=/home/u/it's $(here).brastel"};
    EXPECT_EQ(brastel::ZenityFileDialog::arguments(save), want);
    const std::vector<std::string> open = brastel::ZenityFileDialog::arguments({"Import design…", false, ""});
    EXPECT_EQ(std::count(open.begin(), open.end(), "--save"), 0);
    // An empty path adds no --filename entry, which leaves the last filter at the end.
    EXPECT_EQ(open.back(), "--file-filter=All files | *");
}

TEST(ZenityFileDialog, AProgramThatPrintsAPathAnswersWithIt) {
    // A stand-in for zenity: prints its last argument's file name part.
    const std::filesystem::path fake = std::filesystem::path(::testing::TempDir()) / "fake-zenity.sh";
    {
        // The inner scope closes the stream, so the script is completely written before it is run.
        std::ofstream out(fake);
        // Relies on --filename= coming last: the prefix is cut off, leaving /tmp/x y.brastel with
        // its space.
        out << "#!/bin/sh\nfor a; do last=\"$a\"; done\necho \"${last#--filename=}\"\n";
    }
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    brastel::ZenityFileDialog dialog(fake);
    std::optional<std::filesystem::path> answer;
    // Tells a callback that never ran from one that ran with an empty answer.
    bool answered = false;
    dialog.choose({"Export design…", true, "/tmp/x y.brastel"}, [&](std::optional<std::filesystem::path> p) {
        answer = p;
        answered = true;
    });
    // Polls for about 5 seconds at most (500 × 10 ms), so a hanging child fails the test instead
    // of blocking it.
    for (int i = 0; i < 500 && dialog.poll(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer, std::filesystem::path("/tmp/x y.brastel"));
    std::filesystem::remove(fake);
}
