// The gallery's pages, pictures and design files over HTTP: what is shown
// and what is refused, the caching headers, the pictures' sizes and their
// sameness across drawings and restarts, and the pages of 24.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gallery_fixture.h"
#include "server/design_blob.h"
#include "stall_vfs.h"
#include "storage/design_file.h"

namespace brastel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Asks three times for each size in the server's own table, so a size added there is covered here
// without a change. The final drawing count depends on a fresh image folder, which startServer
// gives under the test's own directory.
TEST_F(GalleryServer, PicturesComeInTheirSizesWithImmutableCaching) {
    startServer();
    // share leaves out a design whose device could not be registered, so at(0) throws and fails
    // the test where [0] would read past an empty vector.
    const int64_t n = share(1).at(0);
    for (const server::PictureSizeInfo& size : server::kPictureSizes) {
        const std::string path = "/brastel/d/" + std::to_string(n) + ".png?size=" + std::string(size.name);
        auto res = get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/png");
        EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
        // pngSize gives {0, 0} for anything without a PNG header, so an error page sent with
        // status 200 would fail here too.
        EXPECT_EQ(pngSize(res->body), std::make_pair(size.width, size.height)) << path;
        const std::string etag = res->get_header_value("ETag");
        ASSERT_FALSE(etag.empty());
        // The same picture again, and a client that has it is told so.
        auto again = get(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->body, res->body) << path;
        // The tag goes back exactly as it was received, quotes included, since If-None-Match is
        // compared with the whole ETag value.
        auto cached = get(path, {{"If-None-Match", etag}});
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->status, 304) << path;
        EXPECT_TRUE(cached->body.empty());
    }
    // The page picture is what a picture without a size is.
    auto page = get("/brastel/d/" + std::to_string(n) + ".png?size=page");
    auto plain = get("/brastel/d/" + std::to_string(n) + ".png");
    ASSERT_TRUE(page && plain);
    EXPECT_EQ(plain->body, page->body);
    // With k sizes the test has made 3k + 2 picture requests by now, yet k drawings are expected:
    // repeats, the 304 answers and the picture without a size must all be met from what was
    // already drawn.
    EXPECT_EQ(m_app->gallery().painter().drawings(), std::size(server::kPictureSizes)) << "each size drawn once";
}

// Covers three ways a design can be missing: hidden by reports (404), removed by its owner's side
// of the store (410) and a number that was not given out (404).
TEST_F(GalleryServer, HiddenRemovedAndUnknownDesignsAreNeverShownOrDrawn) {
    startServer();
    const std::vector<int64_t> n = share(3);
    hide(n[1]);
    hide(n[2]);
    // This design is hidden first and then removed, so its 410 below shows that removal decides
    // the answer even when the reports alone would have made it 404.
    ASSERT_EQ(m_app->store().remove(n[2]), server::StoreError::None);
    struct Case {
        int64_t infoNo;
        int status;
    } cases[] = {{n[1], 404}, {n[2], 410}, {n[2] + 1000, 404}};
    for (const Case& c : cases) {
        const std::string d = "/brastel/d/" + std::to_string(c.infoNo);
        // The picture and file paths are asked for as well as the page, because each must refuse
        // by itself; the refusal is an HTML page even where the path ends in .png or .brastel.
        for (const std::string& path : {d, d + ".png", d + ".png?size=card", d + ".png?size=preview", d + ".brastel"}) {
            auto res = get(path);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, c.status) << path;
            EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
        }
    }
    // Has to be checked before the listed design's picture is fetched below, as that request
    // draws. The 3 cases with 5 paths each make 15 requests, none of which may reach the painter.
    EXPECT_EQ(m_app->gallery().painter().drawings(), 0u);
    // The listed one is drawn; the hidden one is left out of the gallery.
    auto shown = get("/brastel/d/" + std::to_string(n[0]) + ".png");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    auto gallery = get("/brastel/gallery");
    ASSERT_TRUE(gallery);
    EXPECT_EQ(occurrences(gallery->body, "<li class=\"card\">"), 1);
    EXPECT_EQ(occurrences(gallery->body, "/brastel/d/" + std::to_string(n[1])), 0);
}

TEST_F(GalleryServer, HostileRequestsGetAClearAnswerInTime) {
    startServer();
    const int64_t n = share(1).at(0);
    // The second argument starts the sample index at 1, so this design comes from device
    // gallerydevice1 and not from the one that shared the listed design. Once hidden it leaves a
    // single listed design, which the drawing count at the end relies on.
    hide(share(1, 1).at(0));
    const std::string d = "/brastel/d/" + std::to_string(n);
    // Several numbers sit on integer limits. 18446744073709551617 is 2^64 + 1 and would wrap to 1
    // in 64 bits, so it must be refused and not shown as design 1. With 24 designs a page, page
    // 384307168202282325 ends at 9223372036854775800, which still fits a signed 64-bit integer, so
    // it is merely a page that does not exist (404); the next page would pass the limit and is a
    // bad request (400).
    struct Case {
        std::string path;
        int status;
    } cases[] = {
        {"/brastel/d/0", 404},
        {"/brastel/d/-1", 404},
        {"/brastel/d/-1.png", 404},
        {"/brastel/d/01", 404},
        {"/brastel/d/+1", 404},
        {"/brastel/d/999999999999999999", 404},
        {"/brastel/d/9999999999999999999999999999.png", 404},
        {"/brastel/d/18446744073709551617.png?size=card", 404},
        {"/brastel/d/1e3", 404},
        {"/brastel/d/", 404},
        {"/brastel/d/../gallery", 404},
        {"/brastel/d/..%2f..%2fetc%2fpasswd", 404},
        {"/brastel/d/1/../../etc/passwd", 404},
        {"/brastel/d/%31", 404},
        {d + ".png.png", 404},
        {d + ".PNG", 404},
        {d + ".png?size=huge", 400},
        {d + ".png?size=", 400},
        {d + ".png?size=CARD", 400},
        {d + ".png?size=card%00", 400},
        {d + ".png?size=" + std::string(4000, 'x'), 400},
        {d + ".png?size=card&size=page", 200},
        {d + ".png?width=100000&height=100000", 200},
        {"/brastel/gallery?page=0", 400},
        {"/brastel/gallery?page=-1", 400},
        {"/brastel/gallery?page=99999999999999999999", 400},
        {"/brastel/gallery?page=384307168202282326", 400},
        {"/brastel/gallery?page=384307168202282325", 404},
        {"/brastel/gallery?page=2", 404},
        {"/brastel/gallery?mode=4", 400},
        {"/brastel/gallery?mode=0", 400},
        {"/brastel/gallery?mode=x", 400},
        {"/brastel/gallery?mode=3&page=1", 200},
        {"/brastel/gallery/../app_init.php", 404},
        {"/brastel/gallery.css/x", 404},
    };
    for (const Case& c : cases) {
        const auto began = Clock::now();
        auto res = get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        // The bound is the server's own write time-out, read from the configuration so that it
        // follows a changed default. An answer that never comes fails earlier, at the client's 10
        // second read time-out.
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(m_config.writeTimeout)) << c.path;
    }
    // Only the listed design was drawn: a card (the first size asked for)
    // and a page picture (other names ask for nothing).
    EXPECT_EQ(m_app->gallery().painter().drawings(), 2u);
    // The server still serves.
    auto health = get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

// Runs three servers in turn on one database: startServer keeps m_dir once it is set, so the
// design and its number survive, and only the image folder changes between runs.
TEST_F(GalleryServer, PicturesAreTheSameAfterARestartAndComeFromTheImageFolder) {
    startServer();
    // The second sample is used because share gives design i a count of i % 4 jewels: the first
    // has none, this one asks for one.
    const int64_t n = share(2).at(1);
    const std::string path = "/brastel/d/" + std::to_string(n) + ".png?size=card";
    auto first = get(path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    // Copied now because the next startServer replaces m_config and with it this path.
    const std::string images = m_config.imageCache;
    // Must come before the next startServer, which assigns to m_thread; assigning to a thread that
    // is still joinable ends the process.
    stopServer();

    // Another server drawing afresh draws the same bytes.
    startServer((m_dir / "other-images").string());
    auto redrawn = get(path);
    ASSERT_TRUE(redrawn);
    EXPECT_EQ(redrawn->body, first->body);
    // An equal tag means that a client holding the picture from before the restart can still be
    // answered with 304.
    EXPECT_EQ(redrawn->get_header_value("ETag"), first->get_header_value("ETag"));
    EXPECT_EQ(m_app->gallery().painter().drawings(), 1u);
    stopServer();

    // A server on the first folder serves it from there without drawing.
    startServer(images);
    auto kept = get(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->body, first->body);
    EXPECT_EQ(m_app->gallery().painter().drawings(), 0u);
}

// Kept answers are given for a while after they were made; the first
// request after that gets the design's state as it is now, and so does
// every one after it.
TEST_F(GalleryServer, AKeptPageShowsAHiddenDesignGoneOnceItsLifeIsOver) {
    // The order matters: the answers are fetched while the design is listed, then it is hidden,
    // then their life is waited out.
    startServer();
    const int64_t n = share(1).at(0);
    const std::string page = "/brastel/d/" + std::to_string(n);
    for (const std::string& path : {page, page + ".png?size=card", std::string("/brastel/gallery")}) {
        auto shown = get(path);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->status, 200) << path;
        if (path == "/brastel/gallery") {
            // The closing quote ends the number, so that design 1 is not found in a link to design
            // 12, nor in the link to its own picture.
            EXPECT_NE(shown->body.find(page + "\""), std::string::npos);
        }
    }
    hide(n);
    // Counted from after the hiding, so every answer fetched above is older than its life by the
    // time of the first ask. The extra 50 ms keeps the test off the exact boundary.
    std::this_thread::sleep_for(server::kAnswerLife + std::chrono::milliseconds(50));
    // The first round makes the answers anew and the later rounds may get those kept, so an old
    // answer coming back would show. The picture must be 404 as well, although it was already
    // drawn.
    for (int i = 0; i < 3; ++i) {
        for (const auto& [path, status] : {std::pair{page, 404}, std::pair{page + ".png?size=card", 404}}) {
            auto res = get(path);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, status) << path << ", ask " << i;
        }
        auto gallery = get("/brastel/gallery");
        ASSERT_TRUE(gallery);
        EXPECT_EQ(gallery->body.find(page + "\""), std::string::npos) << "ask " << i;
    }
}

TEST_F(GalleryServer, ADesignPageTellsChatAppsOfItsPictureAndItsFileHoldsTheDesign) {
    startServer();
    const int64_t n = share(3).at(2);
    const std::string number = std::to_string(n);
    auto page = get("/brastel/d/" + number);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& html = page->body;
    const std::string own = publicUrl() + "/brastel/d/" + number;
    // A braced list in a range-for needs a single element type, so the tags that hold no number
    // are wrapped in std::string to match the concatenated ones.
    for (const std::string& tag :
         {"<meta property=\"og:title\" content=\"Brastel design No. " + number + "\">",
          "<meta property=\"og:url\" content=\"" + own + "\">",
          "<meta property=\"og:image\" content=\"" + own + ".png?size=preview\">",
          std::string("<meta property=\"og:image:width\" content=\"1200\">"),
          "<meta name=\"twitter:image\" content=\"" + own + ".png?size=preview\">",
          std::string("<meta name=\"twitter:card\" content=\"summary_large_image\">"),
          "<a class=\"button open\" href=\"brastel://d/" + number + "\">Open in Brastel</a>",
          "href=\"/brastel/d/" + number + ".brastel\"", "src=\"/brastel/d/" + number + ".png?size=page\"",
          std::string("<html lang=\"en\">"), std::string("alt=\"Design No. ")}) {
        EXPECT_NE(html.find(tag), std::string::npos) << tag;
    }
    // get_header_value gives an empty string for a header that is not there, so this asks that the
    // page sets no cookie.
    EXPECT_EQ(page->get_header_value("Set-Cookie"), "");
    EXPECT_EQ(html.find("<script"), std::string::npos);

    auto file = get("/brastel/d/" + number + ".brastel");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->status, 200);
    EXPECT_NE(file->get_header_value("Content-Disposition").find("attachment"), std::string::npos);
    const DesignFileContent read = readDesignFileText(file->body, DesignFileKind::Design);
    ASSERT_TRUE(read.ok()) << to_string(read.error) << " " << read.detail;
    ASSERT_EQ(read.designs.size(), 1u);
    // share built the third design as sampleDesign(2, 2 % 4), so the same call gives the same
    // design again. Comparing the store's encodings of fields and jewels covers the whole design
    // without an equality operator.
    const saveItemInfo uploaded = sampleDesign(2, 2);
    EXPECT_EQ(server::encodeFields(read.designs[0]), server::encodeFields(uploaded));
    EXPECT_EQ(server::encodeJewels(read.designs[0]), server::encodeJewels(uploaded));
}

TEST_F(GalleryServer, TheGalleryShowsPagesOf24InEachOrder) {
    startServer();
    // One full page of 24 and a second of 6, enough to see both the next and the prev link.
    const std::vector<int64_t> n = share(30);
    for (int mode = 1; mode <= 3; ++mode) {
        const std::string base = "/brastel/gallery?mode=" + std::to_string(mode);
        auto first = get(base);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        EXPECT_EQ(occurrences(first->body, "<li class=\"card\">"), 24) << mode;
        EXPECT_EQ(occurrences(first->body, ".png?size=card\""), 24) << mode;
        // The link is matched as it stands in the HTML, where the & between the parameters is
        // written as &amp;.
        EXPECT_NE(first->body.find("rel=\"next\" href=\"/brastel/gallery?mode=" + std::to_string(mode) + "&amp;page=2\""),
                  std::string::npos);
        EXPECT_NE(first->body.find("Page 1 of 2"), std::string::npos);
        EXPECT_EQ(first->body.find("rel=\"prev\""), std::string::npos);
        auto second = get(base + "&page=2");
        ASSERT_TRUE(second);
        EXPECT_EQ(occurrences(second->body, "<li class=\"card\">"), 6) << mode;
        EXPECT_NE(second->body.find("rel=\"prev\""), std::string::npos);
        EXPECT_EQ(second->body.find("rel=\"next\""), std::string::npos);
    }
    // Newest first: the last shared leads the first page.
    auto newest = get("/brastel/gallery");
    ASSERT_TRUE(newest);
    // The samples are stored one second apart, so the order is definite: the last has the time
    // 1767225629, the one before it 1767225628.
    EXPECT_LT(newest->body.find("/brastel/d/" + std::to_string(n.back()) + "\""),
              newest->body.find("/brastel/d/" + std::to_string(n[n.size() - 2]) + "\""));
    auto css = get("/brastel/gallery.css");
    ASSERT_TRUE(css);
    EXPECT_EQ(css->status, 200);
    EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
}

// While the disk stalls, a page kept a moment ago is given at once, and one
// that needs the database is refused (503) once its time-out has run out,
// then made once the disk is back.
TEST_F(GalleryServer, AKeptPageAnswersWhileTheDiskStallsAndOneThatNeedsItIsRefusedInTime) {
    using server::test::StallVfs;
    StallVfs::instance(); // under the database before the server opens it
    // The change is applied after the fixture's defaults and before the server is created, so the
    // database is opened with the 300 ms statement time-out.
    startServer("", [](server::ServerConfig& c) { c.dbTimeouts.statementMs = 300; });
    const int64_t n = share(1).at(0);
    // The unknown number is not asked for until the disk stalls, so no kept answer can exist for
    // it and the request has to go to the database.
    const std::string kept = "/brastel/d/" + std::to_string(n), unknown = "/brastel/d/" + std::to_string(n + 1000);
    auto first = get(kept);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    {
        // Declared before the stall so that it is in place however the block is left, including by
        // a failed ASSERT, which returns from the test at once.
        server::test::Resume resume;
        StallVfs::instance().stall(StallVfs::Reads | StallVfs::Syncs);
        auto again = get(kept);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
        EXPECT_EQ(again->body, first->body);
        const auto asked = Clock::now();
        auto refused = get(unknown);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 503) << refused->body;
        // Ten times the statement time-out, which leaves room for a slow machine, yet well under
        // the client's 10 second read time-out.
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(3));
        auto health = get("/healthz");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
    }
    int status = 0;
    // Asks up to 50 times with 100 ms between, about 5 seconds of waiting, since the server may
    // need a moment to recover. A request without an answer counts as status 0 and is tried again.
    for (int attempt = 0; attempt < 50 && status != 404; ++attempt) {
        auto res = get(unknown);
        status = res ? res->status : 0;
        if (status != 404) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 404) << "the unknown design once the disk is back";
}

} // namespace
} // namespace brastel::testing
