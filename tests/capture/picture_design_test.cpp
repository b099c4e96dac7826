// Pictures that open again as designs: a round trip of a full design through
// the shared picture and an exported one, and damaged pictures that are
// refused with a message and change nothing.
#include <fstream>

#include <zlib.h>

#include "app/app_options.h"
#include "capture/picture_design.h"
#include "capture/picture_list_panel.h"
#include "capture/share_panels.h"
#include "capture_fixture.h"
#include "figure/armor_panel.h"
#include "storage/design_record.h"
#include "storage/store_test_support.h"

namespace brastel::testing {
namespace {

std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void writeBytes(const std::filesystem::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

// Reads four bytes, highest first, as PNG stores its numbers. The cast to uint8_t comes first
// because char may be signed, and a byte such as 0x80 would otherwise fill the higher bits with
// ones.
uint32_t be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

// The shifts run 24, 16, 8, 0, so 300 is written as the bytes 0, 0, 1, 44. The four bytes must
// already exist in the string.
void putBe32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}

// A PNG chunk is a length of 4 bytes, a type of 4, the data, and a checksum of 4. The data
// therefore starts at `at + 8`, and the whole chunk takes `length + 12` bytes.
struct Chunk {
    size_t at = 0; // offset of its length field
    uint32_t length = 0;
};

// Walks from chunk to chunk, starting after the 8-byte signature. When the type does not occur,
// the result has offset and length zero, so a caller has to check the length before using the
// offset.
Chunk findChunk(const std::string& png, std::string_view type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = be32(png, at);
        if (png.compare(at + 4, 4, type) == 0) return {at, n};
        at += 12 + n;
    }
    return {};
}

// Recomputes a chunk's checksum after its data was changed on purpose.
void fixCrc(std::string& png, const Chunk& c) {
    // The checksum covers the type and the data but not the length field, hence the start 4 bytes
    // in and the 4 bytes added.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + c.at + 4), uInt(c.length + 4));
    putBe32(png, c.at + 8 + c.length, uint32_t(crc));
}

class PictureDesignTest : public CaptureApp {
protected:
    // A design unlike the defaults with 60 jewels, shown and shared.
    saveItemInfo shareFullDesign() {
        openMain();
        store_test::editLiveDesign(60);
        main().m_obj_armorPanel->showPanel();
        const saveItemInfo shown = recordFromLiveDesign();
        run({"tap onShare2"});
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(waitForSheet());
        return shown;
    }
};

TEST_F(PictureDesignTest, AFullDesignComesBackIdenticalFromTheSharedAndAnExportedPicture) {
    const saveItemInfo original = shareFullDesign();
    ASSERT_EQ(original.jewels().size(), 60u);
    run({"tap onAreaFigure", "tap onScale2", "tap onSavePicture"});
    const std::filesystem::path exported = sheet().savedPath();
    ASSERT_FALSE(exported.empty());
    run({"tap hidePanl"});
    // What a load of the same record from the saved-design browser leaves in
    // the live design (the fixed-point rule may move a colour by one unit).
    main().m_obj_armorPanel->showPanel2(original);
    const saveItemInfo loadedFromBrowser = recordFromLiveDesign();
    for (const std::filesystem::path& png : {picture(), exported}) {
        // The live design is emptied before each picture and checked to differ, so a match
        // afterwards can only come from opening the file.
        util_ItemInfo::resetData();
        main().m_obj_armorPanel->showPanel();
        ASSERT_FALSE(recordFromLiveDesign().sameDesign(original));
        ASSERT_TRUE(capture::openDesignPicture(main(), png)) << png;
        // The record stored in the picture must equal the original exactly, while the live design
        // is compared with what a browser load leaves, since loading may itself shift a colour.
        EXPECT_TRUE(capture::readPictureDesign(png).record.sameDesign(original)) << png;
        EXPECT_TRUE(recordFromLiveDesign().sameDesign(loadedFromBrowser)) << png;
        // As after a load from the browser: preview with the second caption.
        run({"expect-shown m_swBackWord2", "expect-hidden obj_msgPanel"});
    }
}

TEST_F(PictureDesignTest, DamagedPicturesAreRefusedAndChangeNothing) {
    shareFullDesign();
    run({"tap hidePanl"});
    const std::string good = readBytes(picture());
    const Chunk text = findChunk(good, "zTXt");
    // This also proves that the chunk was found, and it keeps offsets such as `length - 3` inside
    // the data.
    ASSERT_GT(text.length, 20u);
    const size_t data = text.at + 8;

    std::vector<std::pair<std::string, std::string>> bad;
    // The cuts fall on telling places: 8 leaves only the signature, 16 ends before the header's
    // data, 33 ends right after the header chunk, `size - 12` drops the closing IEND chunk whole,
    // and `size - 1` loses just its last byte.
    for (size_t cut : {size_t(8), size_t(16), size_t(33), good.size() / 4, good.size() / 2,
                       good.size() * 3 / 4, good.size() - 12, good.size() - 1})
        bad.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
    // The checksum is left as it was, so it no longer fits the changed byte, whether that is the
    // first, the middle or the last of the data.
    for (size_t off : {size_t(0), size_t(text.length / 2), size_t(text.length - 1)}) {
        std::string b = good;
        b[data + off] = char(b[data + off] ^ 0x5a);
        bad.push_back({"text byte " + std::to_string(off) + " changed", b});
    }
    {
        // The design's own check catches a change the chunk's checksum
        // cannot: the text is altered and the checksum made to match.
        std::string b = good;
        const std::string inner = *readPng(picture()).text(capture::kDesignChunkKeyword);
        std::string altered = inner;
        // The key has nine characters, so this is the second character after it. Flipping the
        // lowest bit turns a digit into its neighbour, such as 4 into 5, and the text stays
        // readable.
        altered[altered.find("si0itemID") + 11] ^= 1;
        // compressBound gives the worst-case size for the buffer; compress then sets `size` to the
        // bytes really used, and the resize drops the rest.
        uLongf size = compressBound(uLong(altered.size()));
        std::string z(size, '\0');
        ASSERT_EQ(compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(altered.data()),
                           uLong(altered.size())), Z_OK);
        z.resize(size);
        // The first zero byte ends the keyword and the second is the zTXt compression method,
        // where 0 means deflate.
        const std::string keyword = std::string(capture::kDesignChunkKeyword) + std::string(1, '\0') + std::string(1, '\0');
        std::string chunk(4, '\0');
        putBe32(chunk, 0, uint32_t(keyword.size() + z.size()));
        chunk += "zTXt" + keyword + z + std::string(4, '\0');
        b = good.substr(0, text.at) + chunk + good.substr(text.at + 12 + text.length);
        // The recompressed text may differ in length from the old one, so the new length is
        // passed. The offset still holds because nothing before the chunk moved.
        fixCrc(b, {text.at, uint32_t(keyword.size() + z.size())});
        bad.push_back({"design text altered, checksum fixed", b});
    }
    {
        std::string b = good;
        b[data] = 'X'; // another keyword: no design in the picture
        fixCrc(b, text);
        bad.push_back({"keyword renamed", b});
    }
    {
        std::string b = good;
        // The last four bytes of a zlib stream are its Adler-32 checksum, and this changes one of
        // them, so unpacking fails although the chunk's checksum fits.
        b[data + text.length - 3] ^= 0x21; // the compressed stream itself is broken
        fixCrc(b, text);
        bad.push_back({"compressed text broken, checksum fixed", b});
    }
    bad.push_back({"chunk removed", good.substr(0, text.at) + good.substr(text.at + 12 + text.length)});
    bad.push_back({"empty", ""});
    bad.push_back({"text", "not a picture at all"});
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    bad.push_back({"jpeg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10) + std::string(200, '\0')});
    bad.push_back({"design file", *readPng(picture()).text(capture::kDesignChunkKeyword)});
    bad.push_back({"png signature then noise", good.substr(0, 8) + std::string(500, '\x37')});
    // Eight cuts, three changed bytes, three with the checksum fixed and six others make 20;
    // adding a case means raising this number.
    ASSERT_EQ(bad.size(), 20u);

    const saveItemInfo before = recordFromLiveDesign();
    const size_t saved = util_SaveData::g_saveItemInfoArr.size();
    int i = 0;
    for (const auto& [what, bytes] : bad) {
        const auto file = root / ("bad-" + std::to_string(i++) + ".png");
        writeBytes(file, bytes);
        // Hides the message of the previous file, so that a visible panel below belongs to this
        // one.
        msgPanel()->hidePanl();
        EXPECT_FALSE(capture::openDesignPicture(main(), file)) << what;
        EXPECT_TRUE(msgPanel()->isVisible()) << what;
        EXPECT_NE(msgPanel()->text().find("Nothing was changed"), std::string::npos) << what << ": " << msgPanel()->text();
        EXPECT_TRUE(recordFromLiveDesign().sameDesign(before)) << what;
        EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), saved) << what;
    }
}

// A picture the user picks is opened only as a regular file of bounded size.
TEST_F(PictureDesignTest, AnEndlessPictureIsRefusedAndNothingChanges) {
    openMain();
    // The scene and its artwork already take more than the bound: what the
    // reads add is measured.
    const size_t scene = store_test::peakMemoryBytes();
    const saveItemInfo before = recordFromLiveDesign();
    for (store_test::Endless kind : store_test::kEndlessKinds) {
        const auto file = root / "endless.png";
        store_test::makeEndless(file, kind);
        msgPanel()->hidePanl();
        EXPECT_FALSE(capture::openDesignPicture(main(), file)) << to_string(kind);
        EXPECT_NE(msgPanel()->text().find("Nothing was changed"), std::string::npos)
            << to_string(kind) << ": " << msgPanel()->text();
        EXPECT_TRUE(recordFromLiveDesign().sameDesign(before)) << to_string(kind);
        std::filesystem::remove(file);
    }
    EXPECT_LT(store_test::peakMemoryBytes() - scene, store_test::kEndlessReadMemoryBytes);
}

TEST_F(PictureDesignTest, ValuesOutOfTheEditorsReachAreBroughtIntoIt) {
    openMain();
    store_test::editLiveDesign(3);
    util_ItemInfo::armor(12).Scale = 50;
    util_ItemInfo::g_listJewel[1].pos = {90000, -90000};
    // One pixel is enough to carry the design, as only the text chunk matters here.
    const std::vector<uint8_t> pixel{1, 2, 3, 255};
    PngOptions o;
    o.texts = {capture::designChunk(recordFromLiveDesign(), 0)};
    ASSERT_TRUE(writePng(root / "wild.png", 1, 1, pixel.data(), o));
    util_ItemInfo::resetData();
    ASSERT_TRUE(capture::openDesignPicture(main(), root / "wild.png"));
    // These bounds are loose on purpose of the comparison: they show that 50 and 90000 were
    // brought down, not where the exact limits lie.
    EXPECT_LT(util_ItemInfo::armor(12).Scale, 10.0f);
    EXPECT_LT(std::abs(util_ItemInfo::g_listJewel[1].pos.x), 10000.0f);
    EXPECT_LT(std::abs(util_ItemInfo::g_listJewel[1].pos.y), 10000.0f);
}

TEST_F(PictureDesignTest, APictureNamedOnTheCommandLineOpensWhenTheEditorShows) {
    const auto parsed = parseOptions({"--open", "/x/a.png", "--headless"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.openPicture, std::filesystem::path("/x/a.png"));
    EXPECT_FALSE(parseOptions({"--open"}).error.empty());

    const saveItemInfo original = shareFullDesign();
    const auto kept = root / "kept.png";
    std::filesystem::copy_file(picture(), kept);
    util_ItemInfo::resetData();
    // The path has to be set before the main scene starts, since the pending picture is opened on
    // entering it.
    capture::setPictureToOpen(kept);
    backToTitle();
    run({"tap onStart", "wait 0.2", "expect-shown m_swBackWord2"});
    EXPECT_TRUE(recordFromLiveDesign().jewels().size() == 60u);
    EXPECT_TRUE(capture::readPictureDesign(kept).record.sameDesign(original));
    // Once only: the next visit of the editor leaves the design alone.
    util_ItemInfo::resetData();
    backToTitle();
    run({"tap onStart", "wait 0.2", "expect-hidden m_swBackWord2"});
    EXPECT_TRUE(util_ItemInfo::g_listJewel.empty());

    capture::setPictureToOpen(root / "missing.png");
    backToTitle();
    run({"tap onStart", "wait 0.2", "expect-text m_msgText \"This picture cannot be read. Nothing was changed.\""});
}

TEST_F(PictureDesignTest, TheBrowserListsPicturesAndOpensOne) {
    const saveItemInfo original = shareFullDesign();
    // Now two pictures exist, the shared image.png and the saved copy, which is why the list below
    // must have entries 0 and 1 but no entry 2.
    run({"tap onSavePicture", "tap hidePanl"});
    util_ItemInfo::resetData();
    main().m_obj_armorPanel->showPanel();
    run({"tap m_loadBtn", "tap onOpenDesignPicture", "expect-shown m_pictureList",
         ("expect-text m_pictureList/picture_0 \"" + sheet().savedPath().filename().string() + "\"").c_str(),
         "expect-text m_pictureList/picture_1 \"image.png\"", "expect-hidden m_pictureList/picture_2",
         "tap m_pictureList/picture_0", "expect-hidden m_pictureList", "expect-hidden obj_selectDataPanel",
         "expect-shown m_swBackWord2"});
    EXPECT_TRUE(capture::readPictureDesign(sheet().savedPath()).record.sameDesign(original));
    EXPECT_EQ(recordFromLiveDesign().jewels().size(), 60u);
}

// The list gave bare file names: each row shows its picture, as wide as the
// picture is for its height, and a file that is no picture keeps the icon.
TEST_F(PictureDesignTest, EachListedPictureShowsItsThumbnail) {
    shareFullDesign();
    run({"tap onSavePicture", "tap hidePanl"});
    const std::filesystem::path pictures = sheet().savedPath().parent_path();
    std::ofstream(pictures / "broken.png") << "not a picture";
    // Older than the saved picture, so it is listed after it.
    std::filesystem::last_write_time(pictures / "broken.png", std::filesystem::last_write_time(sheet().savedPath()) -
                                                                  std::chrono::hours(1));
    run({"tap m_loadBtn", "tap onOpenDesignPicture", "expect-shown m_pictureList",
         "expect-text m_pictureList/picture_1 \"broken.png\""});
    struct Case {
        const char* row;
        bool thumbnail;
    } cases[] = {{"m_pictureList/picture_0", true}, {"m_pictureList/picture_1", false}, {"m_pictureList/picture_2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        auto* thumb = dynamic_cast<ui::ImageView*>(view((std::string(c.row) + "/m_thumb").c_str()));
        auto* row = dynamic_cast<ui::ButtonView*>(view(c.row));
        ASSERT_TRUE(thumb && row);
        EXPECT_EQ(thumb->shownInHierarchy(), c.thumbnail);
        EXPECT_EQ(thumb->hasArtwork(), c.thumbnail);
        EXPECT_EQ(row->icon()->isVisible(), !c.thumbnail);
        if (!c.thumbnail) continue;
        // The screen's shape, 540 × 960, at most kThumbSide high.
        EXPECT_FLOAT_EQ(thumb->size().y, capture::PictureListPanel::kThumbSide);
        EXPECT_NEAR(thumb->size().x, capture::PictureListPanel::kThumbSide * 540 / 960, 1);
    }
    run({"screenshot picture-list.png"});
}

} // namespace
} // namespace brastel::testing
