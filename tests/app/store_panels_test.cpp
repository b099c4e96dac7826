// The store's panels through the headless app: the notice after a damaged
// save file and the recovery of its newest design, the driver's file commands
// round trip, and the buttons reaching a file through a dialog or a typed path.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "browser/file_path_panel.h"
#include "browser/recover_panel.h"
#include "platform/i18n.h"
#include "storage/design_file.h"
#include "storage/design_record.h"

namespace brastel::testing {
namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

class StorePanels : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        // File actions start in the home folder; keep them in the test's own.
        const char* home = std::getenv("HOME");
        if (home) m_home = home;
        ::setenv("HOME", root.c_str(), 1);
    }
    void TearDown() override {
        if (m_home) ::setenv("HOME", m_home->c_str(), 1);
        else ::unsetenv("HOME");
        HeadlessApp::TearDown();
    }
    void toMain() {
        launch();
        run({"tap onStart", "wait 0.5", "expect-scene S_Main"});
        dismissLoginBonus();
    }
    // Three designs that differ in their first inner garment.
    std::vector<saveItemInfo> saveThree() {
        for (const char* item : {"tap item_200001", "tap item_200002", "tap item_200003"}) {
            run({item, "tap m_saveBtn", "tap doSave"});
        }
        return util_SaveData::g_saveItemInfoArr;
    }
    // The app started again as a new process on the same files.
    void restartProcess(ui::IntSize size = {540, 960}) {
        driver.reset();
        shell.reset();
        resetProcessState();
        services->reloadPrefs();
        relaunch(size);
        run({"tap onStart", "wait 0.5", "expect-scene S_Main"});
        dismissLoginBonus();
    }
    std::string text(const char* name) const {
        auto* v = dynamic_cast<ui::TextView*>(view(name));
        return v ? v->text() : "(no text view " + std::string(name) + ")";
    }
    // Whether the More card leads with recovering: its first row, bold.
    bool recoverLeads() {
        if (!view("obj_selectDataPanel")->shownInHierarchy()) run({"tap m_loadBtn"});
        run({"tap onStoreMenu"});
        auto* recover = dynamic_cast<ui::ButtonView*>(view("obj_storeMenuPanel/onRecover"));
        auto* exportRow = dynamic_cast<ui::ButtonView*>(view("obj_storeMenuPanel/onExportDesign"));
        const bool first = recover->position().y > exportRow->position().y;
        EXPECT_EQ(recover->label()->bold(), first) << "bold exactly when first";
        run({"tap obj_storeMenuPanel/hidePanl", "tap obj_selectDataPanel/hidePanl"});
        return first;
    }
    std::optional<std::string> m_home;
};

// The fall-back to the previous generation used to be silent.
TEST_F(StorePanels, ADamagedCurrentFileIsToldOnceAndItsNewestDesignComesBack) {
    toMain();
    EXPECT_FALSE(recoverLeads()) << "nothing set aside: a plain row at the bottom";
    const std::vector<saveItemInfo> saved = saveThree();
    ASSERT_EQ(saved.size(), 3u);
    const std::filesystem::path save = root / "data" / "FILENAME_SAVEDATA";
    std::string damaged = readAll(save);
    const size_t at = damaged.find("\"si2bodyColor_r\":") + 17;
    damaged[at] = damaged[at] == '9' ? '8' : '9';
    writeAll(save, damaged);

    restartProcess();
    run({"expect-shown m_storeMsgPanel"});
    EXPECT_EQ(text("m_storeMsgPanel/m_titleText"), "Your last save was damaged");
    EXPECT_NE(text("m_storeMsgPanel/m_msgText").find("2 designs restored"), std::string::npos)
        << text("m_storeMsgPanel/m_msgText");
    EXPECT_NE(text("m_storeMsgPanel/m_detailText").find("FILENAME_SAVEDATA.damaged-"), std::string::npos)
        << text("m_storeMsgPanel/m_detailText");
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 2u);
    run({"tap onStoreMsgAction", "expect-shown obj_recoverPanel", "tap obj_recoverPanel/hidePanl"});
    EXPECT_TRUE(recoverLeads()) << "designs set aside";

    run({"tap m_loadBtn", "tap onStoreMenu", "tap onRecover", "expect-shown obj_recoverPanel"});
    auto* recover = dynamic_cast<obj_recoverPanel*>(view("obj_recoverPanel"));
    ASSERT_NE(recover, nullptr);
    ASSERT_EQ(recover->cells().size(), 3u) << "the damaged file still holds all three";
    run({"tap obj_recoverPanel/cell_2/onChoose", "tap doRecover", "expect-hidden obj_recoverPanel",
         "expect-text m_storeMsgPanel/m_titleText \"Designs recovered\""});
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 3u);
    // The damaged byte is in the recovered copy, as the file holds it; the
    // rest of the newest design is back.
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr[2].bodyInn1ImgID, saved[2].bodyInn1ImgID);
    run({"tap hideStoreMsg"});
    EXPECT_FALSE(recoverLeads()) << "recovered: nothing waits any more";

    // The next start is an ordinary one: nothing more to tell.
    restartProcess();
    run({"expect-hidden m_storeMsgPanel"});
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), 3u);
}

// One digit changed in the preferences used to hide every saved design
// ("Data load failure") and rewrite the copy of the time kept beside the
// save files with the wrong value.
TEST_F(StorePanels, APreferenceOffByOneHidesNoDesign) {
    toMain();
    const std::vector<saveItemInfo> saved = saveThree();
    ASSERT_EQ(saved.size(), 3u);
    const std::filesystem::path data = root / "data";
    const std::string copy = readAll(data / "FILENAME_INITDATA");
    std::string prefs = readAll(data / "prefs.json");
    const std::string key = "\"strKeyInitDataTime\":";
    const size_t last = prefs.find_first_not_of("0123456789", prefs.find(key) + key.size()) - 1;
    prefs[last] = prefs[last] == '9' ? '8' : char(prefs[last] + 1);
    writeAll(data / "prefs.json", prefs);

    restartProcess();
    run({"expect-hidden m_storeMsgPanel", "tap m_loadBtn", "expect-shown obj_selectDataPanel",
         "expect-shown obj_selectDataPanel/cell_0", "expect-shown obj_selectDataPanel/cell_1",
         "expect-shown obj_selectDataPanel/cell_2", "expect-hidden obj_selectDataPanel/cell_3",
         "expect-hidden obj_selectDataPanel/m_nodataText"});
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 3u);
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[i].sameDesign(saved[i]));
    EXPECT_EQ(readAll(data / "FILENAME_INITDATA"), copy);
    EXPECT_EQ(prefsOnDisk().getInt("strKeyInitDataTime", 0), util_SaveData::g_InitDataTime) << "mended";
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    }
}

TEST_F(StorePanels, DriverFileCommandsRoundTrip) {
    toMain();
    run({"tap item_200003"});
    const saveItemInfo exported = recordFromLiveDesign();
    const std::string one = (root / "one.brastel").string();
    run({("export-design " + one).c_str(), "expect-text m_storeMsgPanel/m_titleText \"Design exported\"",
         "tap hideStoreMsg", "tap item_200001"});
    ASSERT_FALSE(recordFromLiveDesign().sameDesign(exported));
    run({("import-design " + one).c_str(), "expect-text m_storeMsgPanel/m_titleText \"Design imported\""});
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(exported));
    run({"tap hideStoreMsg", "tap m_swBack", "tap m_backPREVIEWBtn"});

    const std::vector<saveItemInfo> saved = saveThree();
    const std::string all = (root / "all").string(); // the extension is added
    run({("backup " + all).c_str(), "tap hideStoreMsg"});
    ASSERT_TRUE(std::filesystem::exists(root / "all.brastel"));
    util_SaveData::g_saveItemInfoArr.clear();
    ASSERT_TRUE(util_SaveData::saveData());
    run({("restore " + all + ".brastel").c_str(), "expect-text m_storeMsgPanel/m_titleText \"Backup restored\""});
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(util_SaveData::g_saveItemInfoArr[i].sameDesign(saved[i]));
    run({"tap hideStoreMsg", ("restore " + all + ".brastel").c_str()});
    EXPECT_NE(text("m_storeMsgPanel/m_msgText").find("3 already saved"), std::string::npos);

    // Bad files fail the line with the message the user sees; nothing changes.
    writeAll(root / "bad.brastel", "{\"not\":\"ours\"}");
    const saveItemInfo before = recordFromLiveDesign();
    struct Case {
        std::string line;
        std::string says;
    } cases[] = {
        {"import-design " + (root / "bad.brastel").string(), "not a Brastel design file"},
        {"import-design " + all + ".brastel", "This is a backup"},
        {"restore " + one, "not a single design"},
        {"import-design " + (root / "missing.brastel").string(), "cannot be read"},
    };
    for (const Case& c : cases) {
        const HeadlessDriver::Result r = attempt(c.line.c_str());
        EXPECT_EQ(r.status, HeadlessDriver::Status::Failed) << c.line;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << c.line << ": " << r.message;
        EXPECT_EQ(text("m_storeMsgPanel/m_titleText"), "Nothing changed") << c.line;
    }
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(before));
    EXPECT_EQ(util_SaveData::g_saveItemInfoArr.size(), saved.size());
}

TEST_F(StorePanels, WithoutAFileDialogThePathIsTyped) {
    toMain();
    run({"tap m_loadBtn", "tap onStoreMenu", "tap onExportDesign", "expect-shown obj_filePathPanel"});
    auto* panel = dynamic_cast<obj_filePathPanel*>(view("obj_filePathPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->path(), (root / "design.brastel").string());
    for (size_t i = 0; i < std::string_view("design.brastel").size(); ++i) run({"key backspace"});
    run({"type \"mï\"", "type \"\\n\""}); // a line break is no part of a path
    EXPECT_EQ(panel->path(), (root / "mï").string());
    // Backspace takes a whole character off, not its last byte.
    run({"key backspace", "type \"ine\"", "key return", "expect-text m_storeMsgPanel/m_titleText \"Design exported\""});
    EXPECT_TRUE(std::filesystem::exists(root / "mine.brastel"));

    // Escape cancels; with no field shown, typing is refused.
    run({"tap hideStoreMsg", "tap onStoreMenu", "tap onImportDesign", "key escape", "expect-hidden obj_filePathPanel"});
    EXPECT_EQ(attempt("type \"x\"").status, HeadlessDriver::Status::Failed);
}

// "Export design…" wrote the design being edited even when the user was
// looking at a saved one: from the load question it writes that one.
TEST_F(StorePanels, ExportFromTheLoadQuestionWritesTheSavedDesignShown) {
    toMain();
    const std::vector<saveItemInfo> saved = saveThree();
    const saveItemInfo editing = recordFromLiveDesign();
    ASSERT_FALSE(editing.sameDesign(saved[0]));
    run({"tap m_loadBtn", "tap cell_0/onSelect", "expect-shown m_loadDataKakuninnPanel",
         "tap m_loadDataKakuninnPanel/onExportDesign", "expect-hidden m_loadDataKakuninnPanel",
         "expect-shown obj_filePathPanel", "key return", "expect-text m_storeMsgPanel/m_titleText \"Design exported\""});
    const DesignFileContent file = readDesignFile(root / "design.brastel", DesignFileKind::Design);
    ASSERT_TRUE(file.ok()) << file.detail;
    ASSERT_EQ(file.designs.size(), 1u);
    EXPECT_TRUE(file.designs[0].sameDesign(saved[0])) << "the saved design shown";
    EXPECT_TRUE(recordFromLiveDesign().sameDesign(editing)) << "the design being edited is left as it was";

    // The menu's export still writes the design being edited.
    run({"tap hideStoreMsg", "tap onStoreMenu", "tap onExportDesign", "key return"});
    const DesignFileContent menu = readDesignFile(root / "design.brastel", DesignFileKind::Design);
    ASSERT_TRUE(menu.ok()) << menu.detail;
    EXPECT_TRUE(menu.designs[0].sameDesign(editing));
}

// The path card always offered the home folder: it starts in the folder of
// the last file used, across a restart, and in the home folder again once
// that folder is gone.
TEST_F(StorePanels, ThePathCardStartsInTheLastFolderUsed) {
    toMain();
    const std::filesystem::path folder = root / "designs" / "mine";
    std::filesystem::create_directories(folder);
    auto* panel = dynamic_cast<obj_filePathPanel*>(view("obj_filePathPanel"));
    ASSERT_NE(panel, nullptr);
    run({"tap m_loadBtn", "tap onStoreMenu", "tap onExportDesign"});
    for (size_t i = 0, n = panel->path().size(); i < n; ++i) run({"key backspace"});
    run({("type \"" + (folder / "knight").string() + "\"").c_str(), "key return",
         "expect-text m_storeMsgPanel/m_titleText \"Design exported\""});
    EXPECT_TRUE(std::filesystem::exists(folder / "knight.brastel"));
    struct Case {
        const char* tap;
        const char* file;
    } cases[] = {{"onImportDesign", "design.brastel"}, {"onBackup", "brastel-backup.brastel"}};
    run({"tap hideStoreMsg"});
    for (const Case& c : cases) {
        run({"tap onStoreMenu", (std::string("tap ") + c.tap).c_str()});
        EXPECT_EQ(panel->path(), (folder / c.file).string()) << c.tap;
        run({"key escape"});
    }
    restartProcess();
    panel = dynamic_cast<obj_filePathPanel*>(view("obj_filePathPanel"));
    run({"tap m_loadBtn", "tap onStoreMenu", "tap onImportDesign"});
    EXPECT_EQ(panel->path(), (folder / "design.brastel").string()) << "after a restart";
    run({"key escape"});
    std::filesystem::remove_all(root / "designs");
    run({"tap onStoreMenu", "tap onImportDesign"});
    EXPECT_EQ(panel->path(), (root / "design.brastel").string()) << "the folder is gone: home";
    run({"key escape"});
}

TEST_F(StorePanels, WithAFileDialogTheChosenFileIsUsed) {
    toMain();
    saveThree();
    FakeFileDialog dialog;
    shell->context().fileDialog = &dialog;
    run({"tap m_loadBtn", "tap onStoreMenu", "tap onBackup"});
    ASSERT_EQ(dialog.requests().size(), 1u);
    EXPECT_TRUE(dialog.requests()[0].save);
    EXPECT_EQ(dialog.requests()[0].suggestedPath, (root / "brastel-backup.brastel").string());
    run({"expect-hidden obj_filePathPanel"});
    dialog.answer(root / "chosen.brastel");
    driver->frames(2);
    EXPECT_TRUE(std::filesystem::exists(root / "chosen.brastel"));
    EXPECT_EQ(text("m_storeMsgPanel/m_titleText"), "Designs backed up");

    // Cancelling the dialog does nothing.
    run({"tap hideStoreMsg", "tap onStoreMenu", "tap onRestore"});
    dialog.answer(std::nullopt);
    driver->frames(2);
    run({"expect-hidden m_storeMsgPanel"});
    shell->context().fileDialog = nullptr;
}

// Every text of the store's panels is translated and fits, in each language
// at the picture scripts' three sizes: the notice after a damaged save, the
// recovery cards and their counter, the More card, the typed path's card, an
// action's result and a failure. The picture scripts cannot damage a save
// file, so check-texts runs here.
TEST_F(StorePanels, EveryPanelSpeaksEachLanguage) {
    struct English {
        ~English() { i18n::setLanguage("en"); }
    } english;
    // The test's own folder has a name longer than a line of any card: the
    // texts that name it are drawn smaller, inside their cards.
    auto checkTexts = [&] { run({"check-texts"}); };
    toMain();
    saveThree();
    const std::filesystem::path save = root / "data" / "FILENAME_SAVEDATA";
    std::string damaged = readAll(save);
    const size_t at = damaged.find("\"si2bodyColor_r\":") + 17;
    damaged[at] = damaged[at] == '9' ? '8' : '9';
    for (const char* lang : {"en", "ja", "es", "fr", "de"})
    for (const ui::IntSize size : {ui::IntSize{360, 640}, ui::IntSize{540, 960}, ui::IntSize{1280, 720}}) {
        SCOPED_TRACE(std::string(lang) + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
        // Each start finds the current file damaged again and tells it.
        writeAll(save, damaged);
        i18n::setLanguage(lang);
        ASSERT_EQ(i18n::language(), lang);
        restartProcess(size);
        run({"expect-shown m_storeMsgPanel"});
        checkTexts();
        run({"tap onStoreMsgAction", "expect-shown obj_recoverPanel", "tap obj_recoverPanel/cell_0/onChoose"});
        checkTexts();
        run({"tap obj_recoverPanel/hidePanl", "tap m_loadBtn"});
        checkTexts();
        run({"tap onStoreMenu"});
        checkTexts();
        run({"tap onExportDesign", "expect-shown obj_filePathPanel"});
        checkTexts();
        run({"key return", "expect-shown m_storeMsgPanel"});
        checkTexts();
        run({"tap hideStoreMsg", "tap onStoreMenu", "tap onRestore", "expect-shown obj_filePathPanel"});
        for (size_t i = 0, n = dynamic_cast<obj_filePathPanel*>(view("obj_filePathPanel"))->path().size(); i < n; ++i)
            run({"key backspace"});
        run({("type \"" + (root / "no-such-backup.brastel").string() + "\"").c_str(), "key return",
             "expect-shown m_storeMsgPanel"});
        checkTexts();
        run({"tap hideStoreMsg", "tap obj_selectDataPanel/hidePanl"});
    }
}

} // namespace
} // namespace brastel::testing
