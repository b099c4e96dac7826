// The layered export: the layers' names and files, the OpenRaster stack and
// the PNG zip's read-me, and the share sheet's "Save layers…" with what
// happens when the sheet closes, the design changes or the folder is wrong
// during an export. What the files hold is read back by
// layer_export_check.py.
#include <fstream>

#include <zip.h>

#include "capture/layer_zip_writer.h"
#include "capture/ora_writer.h"
#include "capture_fixture.h"
#include "figure/armor_panel.h"
#include "shared/design_links.h"
#include "storage/design_record.h"

namespace brastel::testing {
namespace {

using capture::ArchivedLayer;
using capture::LayerFormat;

// The group supplies the slot and its side, the leaf supplies the part, and a dash joins them:
// shoulderL with img1 becomes "shoulder (left) — plate". The jewel column counts only for the
// jewel row, where 7 gives "jewel 7"; the other rows pass 0.
TEST(LayerNames, ComeFromTheSlotTheSideAndTheSubImage) {
    const struct {
        const char* group;
        const char* leaf;
        int jewel;
        const char* name;
    } cases[] = {
        {"shoulderL", "img1", 0, "shoulder (left) \xE2\x80\x94 plate"},
        {"shoulderR", "img3", 0, "shoulder (right) \xE2\x80\x94 ornament"},
        {"body1", "img2", 0, "chest \xE2\x80\x94 trim"},
        {"bringR", "img1", 0, "hand item (right) \xE2\x80\x94 plate"},
        {"eyeR", "img4", 0, "eye (right) \xE2\x80\x94 pupil"},
        {"mouth", "img2", 0, "mouth \xE2\x80\x94 lips"},
        // An eyebrow is one picture: its layer is the eyebrow.
        {"eyeBL", "img1", 0, "eyebrow (left)"},
        {"m_armorPanel", "hair2", 0, "back hair"},
        {"m_armorPanelRect", "m_Indicatorcc", 0, "floor"},
        {"m_jewelBasePanel", "cell", 7, "jewel 7"},
        {"", "m_backImg2", 0, "pattern"},
        // Views the table does not know keep their own names.
        {"shoulderL", "img9", 0, "shoulder (left) \xE2\x80\x94 img9"},
        {"m_armorPanel", "m_newThing", 0, "m_newThing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(capture::partLayerName(c.group, c.leaf, c.jewel), c.name) << c.group << "/" << c.leaf;
}

// The extension is matched without regard to case, and a folder in front of it does not matter. A
// bare "ora" has no dot, so it is a name without an extension and yields no format.
TEST(LayerFiles, FormatByExtensionAndPlainNames) {
    const struct {
        const char* file;
        std::optional<LayerFormat> format;
    } formats[] = {
        {"knight.ora", LayerFormat::OpenRaster}, {"/a/b/KNIGHT.ORA", LayerFormat::OpenRaster},
        {"knight.zip", LayerFormat::PngZip},     {"knight.png", std::nullopt},
        {"knight", std::nullopt},                {"ora", std::nullopt},
    };
    for (const auto& c : formats) EXPECT_EQ(capture::layerFormatFor(c.file), c.format) << c.file;
    // The number is padded to at least three digits, so 12 becomes 012 while 1000 keeps its four.
    // Spaces, brackets and the dash shrink to single hyphens, with none left before ".png".
    EXPECT_EQ(capture::layerFileName(12, "shoulder (left) \xE2\x80\x94 plate"), "012-shoulder-left-plate.png");
    EXPECT_EQ(capture::layerFileName(3, "jewel 3"), "003-jewel-3.png");
    EXPECT_EQ(capture::layerFileName(1000, "body"), "1000-body.png");
}

// Fills in only what the stack's XML needs: name, group, rectangle and visibility. No pixels are
// set, because stackXml takes the picture paths as a separate list.
ArchivedLayer layer(const char* name, const char* group, capture::PixelRect r, bool visible = true) {
    ArchivedLayer l;
    l.name = name;
    l.group = group;
    l.rect = r;
    l.visible = visible;
    return l;
}

TEST(OpenRasterStack, ListsTopFirstWithTheJewelsInOneGroup) {
    // Listed bottom to top, the order in which layers are painted; stackXml has to turn this
    // round. The list runs parallel to entries, so index 3, the second jewel, belongs to
    // data/003.png.
    const std::vector<ArchivedLayer> layers = {
        layer("plain colour", "", {0, 0, 10, 20}, false), layer("body", "", {1, 2, 3, 4}),
        layer("jewel 1", "jewels", {5, 6, 7, 8}), layer("jewel \"2\" & <b>", "jewels", {9, 10, 11, 12})};
    const std::vector<std::string> entries = {"data/000.png", "data/001.png", "data/002.png", "data/003.png"};
    const std::string xml = capture::stackXml({10, 20}, layers, entries);
    EXPECT_NE(xml.find("<image version=\"0.0.5\" w=\"10\" h=\"20\""), std::string::npos) << xml;
    // Top first: the second jewel, the first, then the body and the hidden
    // background; one nested stack holds both jewels.
    const size_t group = xml.find("<stack name=\"jewels\"");
    // Quotes, the ampersand and angle brackets in a layer name must be escaped, or the attribute
    // would end early and the XML would not parse. The x and y are the first two numbers of the
    // rectangle, 9 and 10 here.
    const size_t j2 = xml.find("name=\"jewel &quot;2&quot; &amp; &lt;b&gt;\" src=\"data/003.png\" x=\"9\" y=\"10\"");
    const size_t j1 = xml.find("name=\"jewel 1\" src=\"data/002.png\"");
    // Searched from the group onwards, so this is the first closing tag after the jewels open and
    // not that of an enclosing stack.
    const size_t close = xml.find("</stack>", group);
    const size_t body = xml.find("name=\"body\" src=\"data/001.png\" x=\"1\" y=\"2\" opacity=\"1.000\" visibility=\"visible\"");
    const size_t back = xml.find("name=\"plain colour\" src=\"data/000.png\" x=\"0\" y=\"0\" opacity=\"1.000\" visibility=\"hidden\"");
    // A failed find gives npos, the largest size_t, which would satisfy a "less than" check as its
    // right-hand side. Missing pieces are therefore ruled out before the order is compared.
    for (size_t at : {group, j2, j1, close, body, back}) ASSERT_NE(at, std::string::npos) << xml;
    EXPECT_LT(group, j2);
    EXPECT_LT(j2, j1);
    EXPECT_LT(j1, close);
    EXPECT_LT(close, body);
    EXPECT_LT(body, back);
    EXPECT_EQ(xml.find("<stack name=\"jewels\"", group + 1), std::string::npos) << "one group";
}

TEST(LayerZipReadme, NamesTheAppAndTheDesignsLinkOrThatItWasNotShared) {
    capture::LayerZipInfo info;
    info.size = {1080, 1920};
    info.appUrl = "https://brastel.example/app";
    // With sharedLink still empty the text must say so; the same info is used again below with a
    // link, so that field alone accounts for the difference.
    const std::string unshared = capture::layerZipReadme(info, 48);
    EXPECT_NE(unshared.find("Brastel (https://brastel.example/app)"), std::string::npos) << unshared;
    EXPECT_NE(unshared.find("not shared"), std::string::npos) << unshared;
    EXPECT_NE(unshared.find("48 layers"), std::string::npos) << unshared;
    EXPECT_NE(unshared.find("1080 x 1920"), std::string::npos) << unshared;
    info.sharedLink = "https://brastel.example/d/42";
    const std::string shared = capture::layerZipReadme(info, 48);
    EXPECT_NE(shared.find("shared at https://brastel.example/d/42"), std::string::npos) << shared;
    EXPECT_EQ(shared.find("not shared"), std::string::npos) << shared;
}

// Drives an export through the real share sheet. saveLayers, or a tap on the save button, only
// starts the work; the frames run afterwards carry it on, and savingLayers tells whether it is
// still going. Tests either run it to its end with finishExport or interrupt it between frames.
class LayerSheet : public CaptureApp {
protected:
    // The main scene with a jewel and the transparent background, the sheet
    // open over the preview.
    void openSheet() {
        openMain();
        // The background and the jewel are set while the main scene is still being edited, before
        // the preview and the sheet open over it.
        chooseBackground(obj_backColorPanel::kTransparentID);
        obj_armorPanel& panel = *main().m_obj_armorPanel;
        panel.addJewel(100003, 1, 1.0f, Color::rgb255(200, 40, 60));
        panel.showPanel();
        enterPreviewControls();
        run({"tap m_prevBtnPanel/onShare"});
        ASSERT_TRUE(waitForSheet());
        // The folder is made here so that leftovers has something to list; on a missing folder it
        // would return an empty list without having looked at anything.
        std::filesystem::create_directories(pictures());
    }
    // Frames until the export ends (a bounded number).
    void finishExport() {
        // The limit turns an export that never ends into a failed check instead of a test that
        // hangs. Ending covers failure as well as success, so callers still have to look at
        // layerError or the file.
        for (int i = 0; i < 3000 && sheet().savingLayers(); ++i) driver->frames(1);
        ASSERT_FALSE(sheet().savingLayers());
    }
    std::filesystem::path pictures() const { return services->dataDir().pathOf("Pictures"); }
    // What the pictures folder holds besides the pictures: work folders and
    // files not yet renamed into place.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> out;
        std::error_code ec;
        // With the error code passed in, a folder that cannot be opened gives an empty range and
        // does not throw.
        for (const auto& e : std::filesystem::directory_iterator(pictures(), ec)) {
            const std::string name = e.path().filename().string();
            // rfind with position 0 tries only the start of the name, so this is a prefix test. It
            // catches the work folders, while the extension catches half-written files.
            if (name.rfind(".brastel-layers-", 0) == 0 || e.path().extension() == ".part") out.push_back(name);
        }
        return out;
    }
};

TEST_F(LayerSheet, SaveLayersWritesADatedFileOfTheChosenFormatIntoThePicturesFolder) {
    openSheet();
    // Both formats are saved one after the other from the same open sheet, so the second pass also
    // shows that a finished export leaves the sheet ready for another.
    for (const char* format : {"onLayersOra", "onLayersZip"}) {
        run({(std::string("tap ") + format).c_str(), "tap onSaveLayers"});
        finishExport();
        const std::filesystem::path saved = sheet().savedLayers();
        EXPECT_EQ(saved.parent_path(), pictures());
        // One side is made a std::string so that the characters are compared; two plain char
        // pointers would compare addresses.
        EXPECT_EQ(saved.extension(), format == std::string("onLayersOra") ? ".ora" : ".zip") << saved;
        EXPECT_EQ(saved.filename().string().rfind("brastel-", 0), 0u) << saved;
        EXPECT_TRUE(std::filesystem::is_regular_file(saved)) << saved;
        EXPECT_EQ(sheet().layerError(), "");
        EXPECT_EQ(dynamic_cast<ui::TextView*>(view("m_shareSheet/m_pathText"))->text().rfind("Saved ", 0), 0u);
    }
    EXPECT_TRUE(leftovers().empty());
    // The transparent background's layers were shown only while drawn.
    EXPECT_FALSE(main().m_obj_backColorPanel->m_backImg->isVisible());
}

TEST_F(LayerSheet, ClosingTheSheetGivesUpTheExportAndLeavesNothing) {
    openSheet();
    // The largest scale keeps the export busy for longer than one step, so it is still running
    // when the sheet is closed.
    run({"tap onScale4"});
    const std::filesystem::path target = pictures() / "given-up.ora";
    // True means that the export was accepted and started, not that the file exists. The check
    // after it makes sure there is still something to give up.
    ASSERT_TRUE(sheet().saveLayers(target));
    ASSERT_TRUE(sheet().savingLayers()) << "a 4 x export takes more than one frame's step";
    run({"tap hidePanl"});
    driver->frames(2);
    EXPECT_FALSE(sheet().savingLayers());
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(leftovers().empty());
}

// A redraw of the figure replaces its jewel views: an export still drawing
// them must stop rather than read views that are gone.
TEST_F(LayerSheet, AnExportWhoseViewsAreReplacedFailsAndWritesNothing) {
    openSheet();
    run({"tap onScale4"});
    const std::filesystem::path target = pictures() / "changed.zip";
    ASSERT_TRUE(sheet().saveLayers(target));
    ASSERT_TRUE(sheet().savingLayers());
    // Called straight from the test between two frames, so the export meets the replaced views at
    // its next step.
    main().m_obj_armorPanel->showPanel();
    finishExport();
    // The start had already succeeded, so the failure can no longer come back from saveLayers and
    // is read from the sheet instead.
    EXPECT_EQ(sheet().layerError(), "the design changed while its layers were drawn");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(leftovers().empty());
}

// An entry of a zip file, read with libzip; empty when it is missing.
std::string zipEntry(const std::filesystem::path& archive, const char* name) {
    // An archive that cannot be opened, an absent entry and a short read all give an empty string.
    // Callers search the result for text, so each of these shows up as a failed search.
    int code = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!z) return {};
    std::string out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0)
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            // The string is sized first because zip_fread writes straight into its buffer. The
            // size from zip_stat is the uncompressed one, and zip_fread returns -1 on error, hence
            // the signed comparison.
            out.resize(size_t(st.size));
            if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size)) out.clear();
            zip_fclose(f);
        }
    zip_close(z);
    return out;
}

TEST_F(LayerSheet, TheReadMeGivesTheDesignsPageOnceItIsShared) {
    openSheet();
    // The page's address is built from this setting followed by "d/" and the design's number, so
    // number 4242 must end in d/4242.
    appSettings().DATA_HOSTURL = "http://127.0.0.1:9/brastel/";
    const struct {
        const char* file;
        bool shared;
        const char* says;
    } cases[] = {
        {"unshared.zip", false, "not shared"},
        {"shared.zip", true, "The design is shared at http://127.0.0.1:9/brastel/d/4242"},
    };
    for (const auto& c : cases) {
        // The link is remembered for the record of the design now on screen, the one about to be
        // exported. The unshared case has to come first, since once remembered the design counts
        // as shared.
        if (c.shared) rememberSharedDesign(recordFromLiveDesign(), 4242);
        ASSERT_TRUE(sheet().saveLayers(pictures() / c.file));
        finishExport();
        const std::string readme = zipEntry(pictures() / c.file, "README.txt");
        EXPECT_NE(readme.find(c.says), std::string::npos) << readme;
        EXPECT_NE(readme.find("Brastel (" + appSettings().appUrl + ")"), std::string::npos) << readme;
    }
    // Emptied so that this test's host does not stay in the settings for whatever runs next.
    appSettings().DATA_HOSTURL.clear();
}

TEST_F(LayerSheet, ABadFileNameOrFolderIsRefusedWithAReason) {
    openSheet();
    // A plain file stands where the second case needs a folder, so no work folder can be created
    // beneath it.
    std::ofstream(root / "a-file") << "not a folder";
    const struct {
        std::filesystem::path target;
        const char* why;
    } cases[] = {
        {root / "layers.png", "the file name must end in .ora or .zip"},
        {root / "a-file" / "layers.ora", "cannot make a work folder in "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(sheet().saveLayers(c.target, &error)) << c.target;
        // Only the start of the message is compared, because the folder case goes on to name a
        // place that depends on the test's root.
        EXPECT_EQ(error.rfind(c.why, 0), 0u) << error;
        EXPECT_FALSE(sheet().savingLayers());
        // The refusal is reported twice: through the error argument for the caller, and in the
        // sheet's own text for the user.
        const std::string shown = dynamic_cast<ui::TextView*>(view("m_shareSheet/m_pathText"))->text();
        EXPECT_EQ(shown.rfind("The layers could not be saved in", 0), 0u) << shown;
    }
    // The script command goes through the same check of the extension and puts its own name before
    // the reason. attempt returns the outcome, so an expected failure can be examined here.
    const auto r = attempt("export-layers layers.txt");
    EXPECT_EQ(r.status, HeadlessDriver::Status::Failed);
    EXPECT_EQ(r.message, "export-layers: the file name must end in .ora or .zip");
}

} // namespace
} // namespace brastel::testing
