// The app finds its artwork from where its binary is, so an installed or
// relocated tree (a package unpacked anywhere, a DESTDIR) uses its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/app_options.h"

namespace fs = std::filesystem;

TEST(AssetDir, TheInstalledLayoutBesideTheBinary) {
    const fs::path root = fs::path(testing::TempDir()) / ("brastel-assets-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "usr" / "bin");
    // Neither layout present: the installed one is named, for the warning.
    EXPECT_EQ(brastel::assetDirBeside(root / "usr" / "bin"), root / "usr" / "share" / "brastel" / "assets");
    fs::create_directories(root / "usr" / "share" / "brastel" / "assets");
    EXPECT_EQ(brastel::assetDirBeside(root / "usr" / "bin"), root / "usr" / "share" / "brastel" / "assets");
    fs::remove_all(root);
}
