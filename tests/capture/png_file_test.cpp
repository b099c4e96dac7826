// The PNG writer and reader: channels, text chunks, row bands, and files that
// are incomplete or damaged.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/png_file.h"

namespace brastel {
namespace {

// Each test works in its own directory under the system's temporary one, named after the process
// id and the test, so test processes running side by side do not touch each other's files. The
// directory is emptied before the test as well as removed after it, because a crashed run may have
// left files under the same name.
class PngFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("brastel-png-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Builds rows from the top down, four bytes to a pixel with alpha last. The pixel at x 3, y 2
    // is 3, 2, 1, 5. Alpha varies with the position, so a lost or swapped channel shows up in a
    // comparison.
    static std::vector<uint8_t> gradient(int w, int h) {
        std::vector<uint8_t> px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x + y)});
        return px;
    }
    std::filesystem::path dir;
};

TEST_F(PngFileTest, RoundTripKeepsPixelsTextsAndChannels) {
    const struct {
        PngChannels channels;
        bool alpha;
    } cases[] = {{PngChannels::Rgba, true}, {PngChannels::Rgb, false}};
    for (const auto& c : cases) {
        const auto file = dir / "p.png";
        const std::vector<uint8_t> px = gradient(37, 21);
        PngOptions o;
        o.channels = c.channels;
        // The long text ends in a different word, so a value cut short or joined wrongly on
        // reading cannot pass as equal.
        o.texts = {{"Brastel design", std::string(5000, 'x') + "end"}, {"Other", "y"}};
        std::string error;
        ASSERT_TRUE(writePng(file, 37, 21, px.data(), o, &error)) << error;
        EXPECT_TRUE(looksLikeCompletePng(file));
        const PngContent back = readPng(file, PngPixels::Keep);
        ASSERT_TRUE(back.ok()) << back.detail;
        EXPECT_EQ(back.alpha, c.alpha);
        EXPECT_EQ(back.width, 37);
        EXPECT_EQ(back.height, 21);
        // The reader hands back four bytes per pixel even for a picture written without alpha,
        // here 37 × 21 × 4 = 3108. The sizes must match before the loop indexes both buffers.
        ASSERT_EQ(back.rgba.size(), px.size());
        for (size_t i = 0; i < px.size(); ++i) {
            // Without alpha every pixel reads back opaque.
            const uint8_t want = (i % 4 == 3 && !c.alpha) ? 255 : px[i];
            ASSERT_EQ(back.rgba[i], want) << "byte " << i << " alpha " << c.alpha;
        }
        EXPECT_EQ(back.text("Brastel design"), std::string(5000, 'x') + "end");
        EXPECT_EQ(back.text("Other"), "y");
        EXPECT_FALSE(back.text("Missing"));
    }
}

TEST_F(PngFileTest, AThumbnailAveragesTheBoxesItCoversWeightedByAlpha) {
    // 4 × 2: the left half opaque red beside transparent green (which must
    // not tint it), the right half white over black rows.
    const std::vector<uint8_t> px = {
        255, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 0, 0, 255, 0, 255, 0, 0, 0,   0,   0,   255, 0,   0,   0,   255,
    };
    const auto file = dir / "t.png";
    ASSERT_TRUE(writePng(file, 4, 2, px.data(), PngOptions{}));
    // At side 2 each result pixel covers a 2 × 2 box. The first holds two opaque reds and two
    // transparent greens: alpha is 510 / 4 = 127.5, rounded to 128, while red stays 255 because
    // the greens weigh nothing. The second holds two whites and two blacks, all opaque, which
    // gives 128 grey. At full size a wholly transparent pixel comes back as four zeros, its green
    // gone.
    struct Case {
        int maxSide, w, h;
        std::vector<uint8_t> first, second; // the first two pixels
    } cases[] = {
        {2, 2, 1, {255, 0, 0, 128}, {128, 128, 128, 255}},
        {4, 4, 2, {255, 0, 0, 255}, {0, 0, 0, 0}},   // never scaled up
        {40, 4, 2, {255, 0, 0, 255}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSide);
        const PngContent t = readPngThumbnail(file, c.maxSide);
        ASSERT_TRUE(t.ok()) << t.detail;
        EXPECT_EQ(t.width, c.w);
        EXPECT_EQ(t.height, c.h);
        // The two comparisons below read eight bytes through iterators, so a shorter buffer has to
        // stop the test here.
        ASSERT_GE(t.rgba.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(t.rgba.begin(), t.rgba.begin() + 4), c.first);
        EXPECT_EQ(std::vector<uint8_t>(t.rgba.begin() + 4, t.rgba.begin() + 8), c.second);
    }
    std::ofstream(dir / "not.png") << "not a picture";
    EXPECT_EQ(readPngThumbnail(dir / "not.png", 8).error, PngReadError::NotPng);
}

TEST_F(PngFileTest, RowsInBandsMakeTheSamePicture) {
    const std::vector<uint8_t> px = gradient(16, 40);
    PngWriter w;
    ASSERT_TRUE(w.open(dir / "bands.png", 16, 40, {}));
    // Forty rows in steps of seven make five full bands and a last one of five rows, so a short
    // final band is covered too.
    for (int y = 0; y < 40; y += 7) {
        const int n = std::min(7, 40 - y);
        ASSERT_TRUE(w.writeRows(px.data() + size_t(y) * 16 * 4, n, 16 * 4));
    }
    // The refused row must not spoil the picture: finishing still succeeds and the pixels are
    // unchanged.
    EXPECT_FALSE(w.writeRows(px.data(), 1, 16 * 4)) << "a row past the last is refused";
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(readPng(dir / "bands.png", PngPixels::Keep).rgba, px);
}

TEST_F(PngFileTest, AnUnfinishedPictureLeavesNoFile) {
    const std::vector<uint8_t> px = gradient(8, 8);
    {
        // The inner block destroys the writer before the directory is checked, so what counts is
        // the state after both the failed finish and the destructor. Four of the eight rows are
        // written.
        PngWriter w;
        ASSERT_TRUE(w.open(dir / "half.png", 8, 8, {}));
        ASSERT_TRUE(w.writeRows(px.data(), 4, 32));
        std::string error;
        EXPECT_FALSE(w.finish(&error)) << "rows are missing";
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "half.png"));
    // Neither the final name nor the one with the added suffix may remain.
    EXPECT_FALSE(std::filesystem::exists(dir / "half.png.part"));
}

TEST_F(PngFileTest, IncompleteOrForeignFilesAreToldApart) {
    const std::vector<uint8_t> px = gradient(30, 30);
    PngOptions o;
    o.texts = {{"k", std::string(300, 'v')}};
    ASSERT_TRUE(writePng(dir / "good.png", 30, 30, px.data(), o));
    std::ifstream in(dir / "good.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto write = [&](const char* name, const std::string& b) {
        std::ofstream(dir / name, std::ios::binary) << b;
        return dir / name;
    };
    const struct {
        const char* name;
        std::string content;
        PngReadError error;
    } cases[] = {
        {"cut-end.png", bytes.substr(0, bytes.size() - 1), PngReadError::Damaged},
        {"cut-half.png", bytes.substr(0, bytes.size() / 2), PngReadError::Damaged},
        {"text.png", "hello", PngReadError::NotPng},
        {"empty.png", "", PngReadError::NotPng},
    };
    for (const auto& c : cases) {
        const auto file = write(c.name, c.content);
        EXPECT_FALSE(looksLikeCompletePng(file)) << c.name;
        EXPECT_EQ(readPng(file).error, c.error) << c.name;
    }
    EXPECT_EQ(readPng(dir / "absent.png").error, PngReadError::CannotRead);
    // The uncut file reads well, so the errors above come from the cuts and not from the source
    // picture.
    EXPECT_TRUE(readPng(dir / "good.png").ok());
}

} // namespace
} // namespace brastel
