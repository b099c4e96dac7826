// The gallery in a real browser (Debian's chromium-headless-shell): the DOM
// it builds from the pages and the screenshots of a phone-sized and a
// desktop-sized window. With BRASTEL_SCREENSHOT_DIR set the screenshots and
// the three pictures of one design are written there (docs/screenshots).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "gallery_fixture.h"
#include "platform/png_file.h"

namespace brastel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBrowser = "/usr/bin/chromium-headless-shell";

class GalleryBrowser : public GalleryServer {
protected:
    void SetUp() override {
        if (::access(kBrowser, X_OK) != 0) GTEST_SKIP() << "chromium-headless-shell is not installed";
        startServer();
        m_numbers = share(30);
    }

    // Runs the browser on `url` with `flags` (ours alone, no shell words),
    // bounded in time; its standard output.
    std::string browse(const std::string& flags, const std::string& url) {
        const fs::path out = m_dir / "browser.out";
        std::string command = std::string("timeout 60 ") + kBrowser + " --disable-gpu --hide-scrollbars --no-first-run" +
                              " --user-data-dir=" + (m_dir / "profile").string() + (::geteuid() == 0 ? " --no-sandbox" : "") +
                              " " + flags + " '" + url + "' >" + out.string() + " 2>" + (m_dir / "browser.err").string();
        const int rc = std::system(command.c_str());
        EXPECT_EQ(rc, 0) << command;
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dom(const std::string& path) { return browse("--dump-dom", publicUrl() + path); }
    // A screenshot of `path` in a window of w × h; where it was written.
    fs::path screenshot(const std::string& path, int w, int h, const std::string& name) {
        const char* keep = std::getenv("BRASTEL_SCREENSHOT_DIR");
        const fs::path file = (keep && *keep ? fs::path(keep) : m_dir) / (name + ".png");
        browse("--window-size=" + std::to_string(w) + "," + std::to_string(h) + " --virtual-time-budget=8000 --screenshot=" +
                   file.string(),
               publicUrl() + path);
        return file;
    }

    std::vector<int64_t> m_numbers;
};

TEST_F(GalleryBrowser, TheGalleryShows24PicturesAndPagesOn) {
    const std::string first = dom("/brastel/gallery");
    EXPECT_EQ(occurrences(first, ".png?size=card\""), 24);
    EXPECT_EQ(occurrences(first, "<img "), 24);
    std::smatch next;
    ASSERT_TRUE(std::regex_search(first, next, std::regex("rel=\"next\" href=\"([^\"]+)\""))) << first;
    std::string href = next[1];
    href = std::regex_replace(href, std::regex("&amp;"), "&");
    const std::string second = dom(href);
    EXPECT_EQ(occurrences(second, ".png?size=card\""), 6);
    EXPECT_NE(second.find("Page 2 of 2"), std::string::npos);
    // Every card leads to its design's page.
    EXPECT_NE(first.find("href=\"/brastel/d/" + std::to_string(m_numbers.back()) + "\""), std::string::npos);
}

TEST_F(GalleryBrowser, ADesignPagesTagsNameItsPicture) {
    const std::string number = std::to_string(m_numbers[4]);
    const std::string page = dom("/brastel/d/" + number);
    const std::string own = publicUrl() + "/brastel/d/" + number;
    EXPECT_NE(page.find("<meta property=\"og:image\" content=\"" + own + ".png?size=preview\">"), std::string::npos) << page;
    EXPECT_NE(page.find("<meta property=\"og:url\" content=\"" + own + "\">"), std::string::npos);
    EXPECT_NE(page.find("<meta property=\"og:title\" content=\"Brastel design No. " + number + "\">"), std::string::npos);
    EXPECT_NE(page.find("src=\"/brastel/d/" + number + ".png?size=page\""), std::string::npos);
    // The picture the tag names is there.
    auto preview = get("/brastel/d/" + number + ".png?size=preview");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->status, 200);
    EXPECT_EQ(pngSize(preview->body), std::make_pair(1200, 630));
}

TEST_F(GalleryBrowser, ScreenshotsOnAPhoneAndADesktop) {
    const std::string design = "/brastel/d/" + std::to_string(m_numbers[5]);
    struct Shot {
        std::string path, name;
        int w, h;
    } shots[] = {{"/brastel/gallery", "gallery-phone", 390, 844},
                 {"/brastel/gallery", "gallery-desktop", 1280, 800},
                 {design, "design-phone", 390, 844},
                 {design, "design-desktop", 1280, 800}};
    for (const Shot& s : shots) {
        const fs::path file = screenshot(s.path, s.w, s.h, s.name);
        const PngContent png = readPng(file, PngPixels::Keep);
        ASSERT_TRUE(png.ok()) << file;
        EXPECT_EQ(png.width, s.w) << s.name;
        EXPECT_EQ(png.height, s.h) << s.name;
        // The pictures were drawn into the page: in the upper half there
        // are more colours than the plain page and its words have.
        std::set<uint32_t> colours;
        for (int y = 0; y < png.height / 2; y += 2)
            for (int x = 0; x < png.width; x += 2) {
                const uint8_t* p = png.rgba.data() + (size_t(y) * size_t(png.width) + size_t(x)) * 4;
                colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        EXPECT_GT(colours.size(), 200u) << s.name;
    }
    if (const char* keep = std::getenv("BRASTEL_SCREENSHOT_DIR"); keep && *keep) {
        for (const server::PictureSizeInfo& size : server::kPictureSizes) {
            auto res = get(design + ".png?size=" + std::string(size.name));
            ASSERT_TRUE(res);
            std::ofstream(fs::path(keep) / ("gallery-picture-" + std::string(size.name) + ".png"), std::ios::binary)
                << res->body;
        }
    }
}

} // namespace
} // namespace brastel::testing
