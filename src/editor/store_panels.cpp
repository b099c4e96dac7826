#include "editor/store_panels.h"

#include <cstdlib>

#include "browser/file_path_panel.h"
#include "browser/recover_panel.h"
#include "browser/select_data_panel.h"
#include "browser/store_menu_panel.h"
#include "browser/store_message_panel.h"
#include "browser/store_notice.h"
#include "core/msg_panel.h"
#include "core/pref_keys.h"
#include "core/ui_sprites.h"
#include "editor/go_main.h"
#include "figure/armor_panel.h"
#include "platform/i18n.h"
#include "platform/services.h"
#include "storage/save_data.h"
#include "widgets/widget_look.h"

namespace look = brastel::widget_look;
namespace ui = brastel::ui;

namespace brastel::editor {
namespace {

// Where a file dialog or the path card starts: the folder of the last file
// a design action used while it still exists, else the home folder, else the
// app's data folder.
std::filesystem::path startFolder() {
    if (PrefStore* prefs = services().prefs) {
        const std::filesystem::path last(prefs->getString(std::string(pref_keys::kLastFileFolder), ""));
        std::error_code ec;
        if (last.is_absolute() && std::filesystem::is_directory(last, ec)) return last;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    DataDir* dir = services().dataDir;
    return dir ? dir->root() : std::filesystem::current_path();
}

// Remembers the folder of `path` (a file the user chose) for the next action.
void rememberFolder(const std::filesystem::path& path) {
    PrefStore* prefs = services().prefs;
    const std::filesystem::path folder = path.parent_path();
    if (!prefs || !folder.is_absolute()) return;
    const std::string key(pref_keys::kLastFileFolder);
    if (prefs->getString(key, "") == folder.string()) return;
    prefs->setString(key, folder.string());
    prefs->saveOrWarn("the folder of the last design file");
}

// The title of an action's result.
std::string resultTitle(DesignFileAction action, bool ok) {
    if (!ok) return N_("Nothing changed");
    switch (action) {
    case DesignFileAction::ExportDesign: return N_("Design exported");
    case DesignFileAction::ImportDesign: return N_("Design imported");
    case DesignFileAction::Backup: return N_("Designs backed up");
    case DesignFileAction::Restore: return N_("Backup restored");
    }
    return N_("Done");
}

// The store's panels of one scene, held by an empty view the scene owns, so
// they live exactly as long as the scene and the driver can find them.
class StorePanels final : public ui::View {
public:
    // panelsOf looks the holder up by this name, so the two strings must stay the same.
    StorePanels() : View("m_storePanels") { setVisible(false); }
    StoreMessagePanel* message = nullptr;
    obj_storeMenuPanel* menu = nullptr;
    obj_recoverPanel* recover = nullptr;
    obj_filePathPanel* path = nullptr;
    obj_selectDataPanel* browser = nullptr;
    go_Main* controller = nullptr;
};

StorePanels* panelsOf(Scene& scene) { return scene.root().findAs<StorePanels>("m_storePanels"); }

DesignFileOutcome runAction(StorePanels& p, DesignFileAction action, const std::filesystem::path& path,
                            const std::optional<saveItemInfo>& design = std::nullopt) {
    DesignFileOutcome outcome = runDesignFileAction(action, path, design);
    if (outcome.ok) rememberFolder(path);
    if (outcome.ok && outcome.design && p.controller) {
        // As a saved design loads: into the editor, then preview mode.
        if (p.browser) p.browser->hide();
        if (p.controller->m_obj_armorPanel) p.controller->m_obj_armorPanel->showPanel2(*outcome.design);
        p.controller->onPREVIEWBtn2();
    }
    if (outcome.ok && action == DesignFileAction::Restore && p.browser && p.browser->isVisible()) {
        p.browser->openPanl();
    }
    p.message->openPanl(resultTitle(action, outcome.ok), outcome.message);
    return outcome;
}

// `design`: the saved design an export writes (none: the one being edited).
void askForPath(StorePanels& p, Scene& scene, DesignFileAction action,
                const std::optional<saveItemInfo>& design = std::nullopt) {
    const std::filesystem::path suggested = startFolder() / std::string(suggestedFileName(action));
    const std::string title(actionLabel(action));
    if (FileDialog* dialog = scene.context().fileDialog) {
        ui::Scheduler* scheduler = scene.context().scheduler;
        ui::Owner owner = scene.owner();
        StorePanels* panels = &p;
        // The answer comes back frames later; the scene may be gone by then.
        dialog->choose({title, actionWrites(action), suggested.string()},
                       [scheduler, owner, panels, action, design](std::optional<std::filesystem::path> chosen) {
                           if (!chosen) return;
                           scheduler->nextFrame(owner, [panels, action, design, path = *chosen] {
                               runAction(*panels, action, path, design);
                           });
                       });
        return;
    }
    p.path->openPanl(title, suggested.string(),
                     [&p, action, design](const std::filesystem::path& path) { runAction(p, action, path, design); });
}

void showStartNotice(StorePanels& p) {
    const std::optional<StoreNotice> notice = storeNotice(util_SaveData::takeReport());
    if (!notice) return;
    const bool canRecover = !notice->where.empty();
    p.message->openPanl(notice->title, notice->message, notice->where, canRecover ? N_("Recover designs") : "",
                        [&p] { p.recover->openPanl(); });
}

} // namespace

void addStorePanels(go_Main& c, Scene& scene) {
    ui::View& root = scene.root();
    size_t at = c.indexBelowMessages();

    StorePanels& p = *root.add(std::make_unique<StorePanels>());
    p.controller = &c;
    p.browser = c.m_obj_selectDataPanel;
    p.recover = root.add(std::make_unique<obj_recoverPanel>());
    p.menu = root.add(std::make_unique<obj_storeMenuPanel>());
    p.path = root.add(std::make_unique<obj_filePathPanel>());
    p.message = root.add(std::make_unique<StoreMessagePanel>());
    for (ui::View* v : {static_cast<ui::View*>(p.recover), static_cast<ui::View*>(p.menu),
                        static_cast<ui::View*>(p.path), static_cast<ui::View*>(p.message)}) {
        v->setSiblingIndex(at++);
    }
    p.menu->m_onRecover = [&p] { p.recover->openPanl(); };
    // Designs still waiting in a set-aside file: none recovered from it yet.
    p.menu->m_hasSetAside = [] {
        for (const SetAsideFile& f : util_SaveData::setAsideFiles())
            if (!f.recovered && !f.content.designs.empty()) return true;
        return false;
    };
    p.menu->m_onFileAction = [&p, &scene](DesignFileAction a) { askForPath(p, scene, a); };
    if (p.browser) {
        p.browser->m_onExportDesign = [&p, &scene](const saveItemInfo& design) {
            askForPath(p, scene, DesignFileAction::ExportDesign, design);
        };
    }
    p.recover->m_onRecovered = [&p](const DesignFileOutcome& outcome) {
        if (outcome.ok && p.browser && p.browser->isVisible()) p.browser->openPanl();
        p.message->openPanl(outcome.ok ? N_("Designs recovered") : N_("Nothing recovered"),
                            outcome.message);
    };

    if (p.browser) {
        auto* more = p.browser->emplace<ui::ButtonView>("onStoreMenu", ui::Vec2{200, 100});
        more->setPosition(-395, 790);
        more->setBackground(ui_sprites::kButtonBack, look::kQuiet);
        more->setLabel("More", 40, look::kInk)->setBold(true);
        more->onPress = [&p] { p.menu->openPanl(); };
    }

    // After the scene's start, so the notice lies over whatever it opened.
    scene.context().scheduler->nextFrame(scene.owner(), [&p] { showStartNotice(p); });
}

DesignFileOutcome runStoreFileAction(Scene& scene, DesignFileAction action, const std::filesystem::path& path) {
    StorePanels* p = panelsOf(scene);
    // Returns before runAction, so no file is read or written when addStorePanels has not run for
    // this scene.
    if (!p) return {false, "the saved-design panels are not in this scene", std::nullopt};
    return runAction(*p, action, path);
}

} // namespace brastel::editor
