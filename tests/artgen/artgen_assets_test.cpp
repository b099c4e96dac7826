// The artwork the build drew into the asset folder, checked against the
// catalogue and the figure layout, and the tool's own behaviour.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/figure_layout.h"
#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "core/ui_sprites.h"

namespace fs = std::filesystem;

namespace {

// Both values are compile definitions and must expand to string literals. The asset tests read the
// folder as finished build output, while the tool tests that name an output path point it into a
// TempDir.
const fs::path kAssets = BRASTEL_TEST_ASSET_DIR;
const std::string kTool = BRASTEL_TEST_ARTGEN;

fs::path fileOf(const std::string& resourcePath) { return kAssets / (resourcePath + ".png"); }

// A file that cannot be opened gives an empty string, not an error. pngProblem relies on that to
// report a missing picture, and the byte comparison sees it as a mismatch with any file that has
// content.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What is wrong with a PNG file, or "" when it is an 8-bit RGBA PNG with a size.
std::string pngProblem(const fs::path& p) {
    // The checks run from the front of the file and stop at the first problem, so each later one
    // may rely on those before it. The reason comes back as text so that a test can collect many
    // bad files and report them together.
    const std::string bytes = readAll(p);
    if (bytes.empty()) return "missing or empty";
    static const char kSig[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 for the length, 4 for the type,
    // 13 of data and 4 for the checksum. With that length assured, the fixed offsets up to 25
    // below stay inside the string.
    if (bytes.size() < 33 || bytes.compare(0, 8, kSig, 8) != 0) return "not a PNG";
    if (bytes.compare(12, 4, "IHDR") != 0) return "no IHDR first";
    // PNG stores its integers with the high byte first. The bytes 00 00 02 1C give 2 * 256 + 28 =
    // 540. The cast to uint8_t has to come before the widening, because a plain char may be signed
    // and a byte of 0x80 or more would then fill the upper bits with ones.
    auto u32 = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // The IHDR data starts at byte 16: four bytes of width, four of height, then the bit depth at
    // 24 and the colour type at 25.
    if (u32(16) == 0 || u32(20) == 0) return "zero size";
    if (uint8_t(bytes[24]) != 8) return "bit depth " + std::to_string(uint8_t(bytes[24]));
    // Type 6 is truecolour with an alpha channel. Palette and plain RGB files are refused here
    // even if they would look right on screen.
    if (uint8_t(bytes[25]) != 6) return "colour type " + std::to_string(uint8_t(bytes[25])) + ", not RGBA";
    return "";
}

// Every resource path the app builds from the catalogue and the interface list.
std::vector<std::string> expectedPaths() {
    std::vector<std::string> out;
    for (int code : util_ItemSort::codesWithTables()) {
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
            // Each table entry yields its thumbnail plus the layers its type is drawn from. Layer
            // numbers start at 1, so an armour entry with ctype 3 adds four paths, a mouth 1 + 3
            // and an eye 1 + 4. A new kind of item needs its own branch here, or just its
            // thumbnail is checked.
            out.push_back(util_ItemSort::thumbnailPath(code, e.itemID));
            if (ItemType::isArmor(code)) {
                for (int k = 1; k <= e.ctype; ++k) out.push_back(util_ItemSort::armorPartPath(code, e.itemID, k));
            } else if (code == ItemType::jewel) {
                out.push_back(util_ItemSort::jewelPath(e.itemID));
            } else if (ItemType::isLayer(code)) {
                out.push_back(util_ItemSort::layerPath(code, e.itemID));
            } else if (code == ItemType::mouth) {
                for (int k = 1; k <= 3; ++k) out.push_back(util_ItemSort::mouthPath(e.itemID, k));
            } else if (code == ItemType::eye) {
                for (int k = 1; k <= 4; ++k) out.push_back(util_ItemSort::eyePath(e.itemID, k));
            } else if (code == ItemType::eyeB) {
                out.push_back(util_ItemSort::eyebrowPath(e.itemID));
            }
        }
    }
    // From here on come pictures that the loop over the item tables does not add, so they are
    // listed by hand. A picture added to the app outside the tables and kIcons has to be added
    // here as well to be checked.
    out.push_back(brastel::figure_layout::kBodyBasePath);
    namespace ui = brastel::ui_sprites;
    for (std::string_view icon : ui::kIcons) out.emplace_back(icon);
    for (std::string_view p : {ui::kButtonBack, ui::kRoundButton, ui::kPanelBack, ui::kCellBack, ui::kTitleLogo,
                               ui::kTitleBack, ui::kWhite})
        out.emplace_back(p);
    for (const char* p : {"rectselect", "iconbonus", "toumei"}) out.emplace_back(p);
    // Background patterns from 110001 upward (110000 is the transparent choice).
    for (int id = 110001; id <= 110012; ++id) out.push_back("back/" + std::to_string(id));
    // One login-bonus picture per step: "sw/" + the folder of the step's item type + its ID.
    for (const char* p : {"sw/bladeSq/12000", "sw/tukaSq/32001", "sw/bladeSq/12001", "sw/kashiraSq/42000",
                          "sw/bladeSq/12002", "sw/tukaSq/32000", "sw/kashiraSq/42001", "sw/bladeSq/12003"})
        out.emplace_back(p);
    return out;
}

// A decoded picture; alpha read at a pixel.
struct Picture {
    // The object owns this surface and releases it in the destructor. Pass a Picture by reference,
    // as borderClear does, because a copy would hold the same pointer without a reference of its
    // own.
    cairo_surface_t* s = nullptr;
    explicit Picture(const fs::path& p) : s(cairo_image_surface_create_from_png(p.c_str())) {}
    ~Picture() { cairo_surface_destroy(s); }
    // Cairo answers a failed load with an error surface, not a null pointer, so the failure shows
    // up here alone. Ask this before trusting the pixels: with no pixels to visit, blank() returns
    // true and a missing file would pass for a transparent one.
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    int alpha(int x, int y) const {
        // A point outside the picture counts as transparent, so callers can probe figure positions
        // without checking the bounds first.
        if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
        const unsigned char* d = cairo_image_surface_get_data(s);
        // The stride is in bytes and may include padding, so the row is found on the byte pointer
        // before the cast to 32-bit pixels. Cairo keeps alpha in the top eight bits of the native
        // integer, so 0xFF102030 gives 255 whatever the byte order of the machine.
        return int(reinterpret_cast<const uint32_t*>(d + y * cairo_image_surface_get_stride(s))[x] >> 24);
    }
    bool blank() const {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (alpha(x, y)) return false;
        return true;
    }
};

// The arguments go through the shell, which splits them at spaces, so a path with a space in it
// would arrive as two arguments. The tool's output is thrown away and the exit code is the whole
// result; -1 means that no normal exit status came back.
int run(const std::string& args) {
    const int status = std::system((kTool + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/artgen-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing, which would end the
        // process if it happened inside a destructor. The clean-up also runs when a failed ASSERT
        // leaves the test early.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

TEST(ArtgenAssets, EveryPathTheAppBuildsIsAnRgbaPng) {
    const std::vector<std::string> paths = expectedPaths();
    std::vector<std::string> bad;
    for (const std::string& p : paths) {
        std::string why = pngProblem(fileOf(p));
        if (!why.empty()) bad.push_back(p + ": " + why);
    }
    // The streamed message is evaluated just when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(bad.empty()) << bad.size() << " of " << paths.size() << " pictures are wrong, first: " << bad.front();
}

TEST(ArtgenAssets, EmptyPartsAreTransparentButTheirThumbnailsShowAMark) {
    for (int code = 1; code <= 14; ++code) {
        Picture part(fileOf(util_ItemSort::armorPartPath(code, 0, 1)));
        ASSERT_TRUE(part.ok()) << "code " << code;
        EXPECT_TRUE(part.blank()) << "the empty part of code " << code << " must draw nothing";
        Picture thumb(fileOf(util_ItemSort::thumbnailPath(code, 0)));
        ASSERT_TRUE(thumb.ok()) << "code " << code;
        EXPECT_FALSE(thumb.blank()) << "the empty part's thumbnail of code " << code << " needs a visible mark";
    }
    // Identifier 0 of the fixed layers and face parts is not in their tables,
    // but an all-zero record (an empty list cell) asks for it: transparent.
    std::vector<std::string> zero;
    for (int code : {ItemType::inn1, ItemType::inn2, ItemType::hair1, ItemType::hair2})
        zero.push_back(util_ItemSort::layerPath(code, 0));
    for (int k = 1; k <= 3; ++k) zero.push_back(util_ItemSort::mouthPath(0, k));
    for (int k = 1; k <= 4; ++k) zero.push_back(util_ItemSort::eyePath(0, k));
    zero.push_back(util_ItemSort::eyebrowPath(0));
    for (const std::string& p : zero) {
        EXPECT_EQ(pngProblem(fileOf(p)), "") << p;
        Picture pic(fileOf(p));
        ASSERT_TRUE(pic.ok()) << p;
        EXPECT_TRUE(pic.blank()) << p;
    }
    // The transparency backdrop is the one picture of the background that
    // must show: a checkerboard where the background is empty.
    Picture checker(fileOf("ui/checker"));
    ASSERT_TRUE(checker.ok());
    EXPECT_FALSE(checker.blank());
    // The login bonus's countdown picture lets the gift behind it show.
    Picture toumei(fileOf("toumei"));
    ASSERT_TRUE(toumei.ok());
    EXPECT_TRUE(toumei.blank());
}

TEST(ArtgenAssets, EveryRealPartAndThumbnailHasSomethingToShow) {
    std::vector<std::string> blank;
    for (int code : util_ItemSort::codesWithTables()) {
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
            std::vector<std::string> paths = {util_ItemSort::thumbnailPath(code, e.itemID)};
            // Item 0 is the empty part, whose layers are blank on purpose as the test above
            // demands. Its thumbnail stays in the list because that one must show a mark.
            if (ItemType::isArmor(code) && e.itemID != 0)
                for (int k = 1; k <= e.ctype; ++k) paths.push_back(util_ItemSort::armorPartPath(code, e.itemID, k));
            if (code == ItemType::jewel) paths.push_back(util_ItemSort::jewelPath(e.itemID));
            if (ItemType::isLayer(code)) paths.push_back(util_ItemSort::layerPath(code, e.itemID));
            for (const std::string& p : paths) {
                Picture pic(fileOf(p));
                if (!pic.ok() || pic.blank()) blank.push_back(p);
            }
        }
    }
    EXPECT_TRUE(blank.empty()) << blank.size() << " pictures show nothing, first: " << blank.front();
}

TEST(ArtgenAssets, NothingIsCutOffAtThePictureEdge) {
    // A shape that runs into the edge of its picture has been clipped by a
    // canvas that was too small: every figure picture keeps a clear border.
    auto borderClear = [](const Picture& pic) {
        // Reads the outermost pixel on all four sides, and any alpha above 0 counts. In a picture
        // of 100 by 80 these are rows 0 and 79, then columns 0 and 99.
        for (int x = 0; x < pic.width(); ++x)
            if (pic.alpha(x, 0) || pic.alpha(x, pic.height() - 1)) return false;
        for (int y = 0; y < pic.height(); ++y)
            if (pic.alpha(0, y) || pic.alpha(pic.width() - 1, y)) return false;
        return true;
    };
    std::vector<std::string> cut;
    for (int code : util_ItemSort::codesWithTables()) {
        if (ItemType::isRightHand(code)) continue; // the same pictures as the left-hand slot
        for (const itemSortStr& e : util_ItemSort::tableFor(code)) {
            std::vector<std::string> paths;
            if (ItemType::isArmor(code))
                for (int k = 1; k <= e.ctype; ++k) paths.push_back(util_ItemSort::armorPartPath(code, e.itemID, k));
            if (code == ItemType::jewel) paths.push_back(util_ItemSort::jewelPath(e.itemID));
            if (ItemType::isLayer(code)) paths.push_back(util_ItemSort::layerPath(code, e.itemID));
            if (code == ItemType::mouth)
                for (int k = 1; k <= 3; ++k) paths.push_back(util_ItemSort::mouthPath(e.itemID, k));
            if (code == ItemType::eye)
                for (int k = 1; k <= 4; ++k) paths.push_back(util_ItemSort::eyePath(e.itemID, k));
            if (code == ItemType::eyeB) paths.push_back(util_ItemSort::eyebrowPath(e.itemID));
            for (const std::string& p : paths) {
                Picture pic(fileOf(p));
                // A picture that fails to load is listed as cut too, so a missing file cannot slip
                // through. Empty parts pass, since a blank picture has a clear border.
                if (!pic.ok() || !borderClear(pic)) cut.push_back(p);
            }
        }
    }
    // The body base belongs to no item table, so the loop above does not reach it.
    Picture body(fileOf(brastel::figure_layout::kBodyBasePath));
    if (!body.ok() || !borderClear(body)) cut.push_back(brastel::figure_layout::kBodyBasePath);
    std::string list;
    for (const std::string& p : cut) list += " " + p;
    EXPECT_TRUE(cut.empty()) << cut.size() << " pictures touch their edge:" << list;
}

TEST(ArtgenAssets, FixedLayersAreDrawnOnTheirFrames) {
    namespace L = brastel::figure_layout;
    struct Case {
        std::string path;
        L::LayerFrame frame;
    } cases[] = {
        {L::kBodyBasePath, L::kBodyFrame},
        {util_ItemSort::layerPath(ItemType::inn1, 200000), L::kInnerGarmentFrame},
        {util_ItemSort::layerPath(ItemType::inn2, 210000), L::kInnerGarmentFrame},
        {util_ItemSort::layerPath(ItemType::hair1, 300000), L::kHairFrame},
        {util_ItemSort::layerPath(ItemType::hair2, 310000), L::kHairFrame},
    };
    // The sizes must match exactly. The joint test below measures from the middle of the body
    // picture with one pixel to one figure unit, which holds while the picture is as large as its
    // frame.
    for (const Case& c : cases) {
        Picture pic(fileOf(c.path));
        ASSERT_TRUE(pic.ok()) << c.path;
        EXPECT_EQ(pic.width(), c.frame.width) << c.path;
        EXPECT_EQ(pic.height(), c.frame.height) << c.path;
    }
}

TEST(ArtgenAssets, BodyJointsSitUnderTheDefaultSlotPositions) {
    // The figure places each slot's sprite centre on its default position; the
    // body base must have flesh there, or parts would float beside the body.
    namespace L = brastel::figure_layout;
    Picture body(fileOf(L::kBodyBasePath));
    ASSERT_TRUE(body.ok());
    auto alphaAt = [&](double fx, double fy) {
        // Figure coordinates have y pointing up and picture rows count down, hence the minus sign
        // for y. A point 100 right of and 50 above the frame's centre lands at width / 2 + 100,
        // height / 2 - 50.
        const int px = int(std::lround(body.width() / 2.0 + (fx - L::kBodyFrame.centreX)));
        const int py = int(std::lround(body.height() / 2.0 - (fy - L::kBodyFrame.centreY)));
        return body.alpha(px, py);
    };
    // The slots are reached through static calls and are shared by the whole process, so they are
    // reset before the table below copies their positions as plain numbers.
    util_ItemInfo::resetData();
    struct Case {
        const char* what;
        float x, y;
    } cases[] = {
        {"chest", 0, util_ItemInfo::armor(ItemType::body1).Y},
        {"waist", 0, util_ItemInfo::armor(ItemType::body2).Y},
        {"legs", 100, util_ItemInfo::armor(ItemType::body3).Y},
        {"head", 0, util_ItemInfo::armor(ItemType::head).Y},
        {"mouth", 0, util_ItemInfo::face(ItemType::mouth).Y},
        {"left eye", util_ItemInfo::face(ItemType::eye).X, util_ItemInfo::face(ItemType::eye).Y},
        {"right eye", -util_ItemInfo::face(ItemType::eye).X, util_ItemInfo::face(ItemType::eye).Y},
        {"left upper arm", util_ItemInfo::armor(ItemType::uarmL).X, util_ItemInfo::armor(ItemType::uarmL).Y},
        {"right upper arm", util_ItemInfo::armor(ItemType::uarmR).X, util_ItemInfo::armor(ItemType::uarmR).Y},
        {"left elbow", util_ItemInfo::armor(ItemType::elbowL).X, util_ItemInfo::armor(ItemType::elbowL).Y},
        {"right elbow", util_ItemInfo::armor(ItemType::elbowR).X, util_ItemInfo::armor(ItemType::elbowR).Y},
        {"left forearm", util_ItemInfo::armor(ItemType::armL).X, util_ItemInfo::armor(ItemType::armL).Y},
        {"right forearm", util_ItemInfo::armor(ItemType::armR).X, util_ItemInfo::armor(ItemType::armR).Y},
    };
    for (const Case& c : cases) EXPECT_EQ(alphaAt(c.x, c.y), 255) << c.what << " at (" << c.x << ", " << c.y << ")";
    // And nothing beyond the outstretched hands.
    EXPECT_EQ(alphaAt(-690, 0), 0);
    // This holds both when the pixel is transparent and when the point lies outside the picture,
    // since alpha() gives 0 for either.
    EXPECT_EQ(alphaAt(690, 0), 0);
}

TEST(ArtgenAssets, PairedPartsAreDrawnForTheLeftHandSide) {
    // The left-hand slot shows the artwork as drawn and the right-hand one
    // mirrors it, so an upper-arm plate must reach further out on the left
    // (towards the elbow at negative x) than on the right of its centre.
    Picture pic(fileOf(util_ItemSort::armorPartPath(ItemType::uarmL, 40000, 1)));
    ASSERT_TRUE(pic.ok());
    // Counts well-covered pixels in the lower half, split at the middle column. In a picture of
    // 200 by 200, the pixel (60, 150) adds one to the left, (60, 50) adds nothing, and column 100
    // itself belongs to the right.
    int left = 0, right = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (pic.alpha(x, y) > 128) (x < pic.width() / 2 ? left : right) += (y > pic.height() / 2 ? 1 : 0);
    EXPECT_GT(left, right) << "the lower half of the plate should lean to the left, towards the elbow";
}

TEST(ArtgenTool, RunsAreByteIdentical) {
    // A single-threaded run of a few folders must match the build's full,
    // many-threaded run byte for byte.
    TempDir a;
    // The runs share one output folder, so their files add up and are compared in a single walk
    // afterwards.
    for (const char* prefix : {"armor/shoulder", "armor/jewel/1000", "body/eye", "body/INN1/", "back/", "ui/"}) {
        ASSERT_EQ(run("--jobs 1 --quiet --only " + std::string(prefix) + " --out " + a.path.string()), 0) << prefix;
    }
    size_t compared = 0;
    // The walk starts from the fresh files, so pictures of the build that these prefixes leave out
    // are not looked at.
    for (const auto& entry : fs::recursive_directory_iterator(a.path)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), a.path);
        ASSERT_EQ(readAll(entry.path()), readAll(kAssets / rel)) << rel;
        ++compared;
    }
    // Guards against a hollow pass: had the tool written nothing, the loop above would have
    // compared nothing and found no difference.
    EXPECT_GT(compared, 100u);
}

TEST(ArtgenTool, CommandLineErrorsAreReported) {
    TempDir t;
    const std::string file = (t.path / "plain-file").string();
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // tool runs. As a plain file it cannot hold a folder, which makes the "/inside" case fail on
    // output.
    std::ofstream(file) << "x";
    // The cases tell three results apart: 0 for help or a finished run, 2 for a command line that
    // is refused, including zero jobs or a prefix that matches nothing, and 1 when the arguments
    // are fine but the output cannot be written.
    struct Case {
        std::string args;
        int exitCode;
    } cases[] = {
        {"--help", 0},
        {"", 2},
        {"--frobnicate", 2},
        {"--out", 2},
        {"--jobs 0 --out " + t.path.string(), 2},
        {"--only no/such/prefix --out " + t.path.string(), 2},
        {"--only toumei --out " + file + "/inside", 1},
        {"--only toumei --out " + (t.path / "ok").string(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.args), c.exitCode) << "args: " << c.args;
    // Depends on the last case above, which writes this picture into a folder the test did not
    // create beforehand.
    EXPECT_EQ(pngProblem(t.path / "ok" / "toumei.png"), "");
}

TEST(ArtgenTool, DrawsContactSheetAndPreview) {
    TempDir t;
    // No --out is given here: asking for a sheet or a preview has to be enough for a successful
    // run, whereas an empty command line is refused with 2 in the test above.
    ASSERT_EQ(run("--only armor/elbow --contact-sheet " + (t.path / "sheet.png").string() + " --preview-figure " +
                  (t.path / "figure.png").string()),
              0);
    EXPECT_EQ(pngProblem(t.path / "sheet.png"), "");
    EXPECT_EQ(pngProblem(t.path / "figure.png"), "");
}
