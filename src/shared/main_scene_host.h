// What a panel wired into the main scene knows of it. The sharing, engagement
// and capture layers add their panels to the main scene without knowing its
// controller: they ask the host for its views and its menu, and hand it the
// callbacks it runs from its own controls. The main scene's controller
// (go_Main) is the only host.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/scene.h"
#include "platform/ui/button_view.h"
#include "shared/select_item_panel.h"

class obj_armorPanel;
class obj_msgPanel;
class obj_selectDataPanel;

namespace brastel {

class MainSceneHost {
public:
    virtual ~MainSceneHost() = default;

    // The main menu's two columns of buttons. A panel adds its own button
    // below the column's last one, so panels listed in any order never land
    // on each other; a crowded column draws its buttons closer together.
    // SameAsLast puts two buttons that take turns in one place.
    enum class MenuColumn { Left, Right };
    enum class MenuPlace { Next, SameAsLast };

    // The scene's views a panel places itself by or acts on; each may be
    // null in a scene built without it.
    struct Views {
        obj_armorPanel* figure = nullptr;            // the live design's figure (m_obj_armorPanel)
        obj_msgPanel* messages = nullptr;            // the message panel (m_obj_msgPanel)
        obj_selectDataPanel* savedDesigns = nullptr; // the saved-design browser (m_obj_selectDataPanel)
        ui::View* figureStage = nullptr;             // m_figureStage: what a picture of the figure shows
        ui::View* backdrop = nullptr;                // m_backdrop: the background layers behind the figure
        ui::View* transparency = nullptr;            // m_toumeiImg: the checkerboard of the transparent choice
        ui::View* previewControls = nullptr;         // m_prevBtnPanel
        ui::View* busyMark = nullptr;                // m_indecator: the scene's own wait mark
    };

    virtual Scene& scene() const = 0;
    SceneContext& context() const { return scene().context(); }
    // Owns the timers and tasks a panel starts for the scene: they end with it.
    virtual ui::Owner owner() const = 0;
    virtual Views views() const = 0;
    // The index in the scene's root just below its message panels, which the
    // layout adds last, so a message shown while a panel is open still reads
    // on top (the end of the root when it has none).
    virtual size_t indexBelowMessages() const = 0;
    // Adds a button named `name` to a menu column and returns it.
    virtual ui::ButtonView* addMenuButton(MenuColumn column, const char* name, const char* icon, const char* word,
                                          std::function<void()> press, MenuPlace place = MenuPlace::Next) = 0;
    // Whether the main menu has the column (a scene built without its menu
    // has neither).
    virtual bool hasMenuColumn(MenuColumn column) const = 0;
    // True while the background panel has the transparent background chosen.
    virtual bool isToumei() const = 0;
    // Preview of a design just put in place of the live one, as after a load.
    virtual void onPREVIEWBtn2() = 0;
    // The login bonus's lock on the part editor's catalogue cells.
    virtual void setBonusLock(BonusLock lock) = 0;

    // ---- Callbacks the scene runs from its own controls. Each is set by the
    // wiring of the panel it opens; unset, nothing opens.
    std::function<void()> m_openNetworkPanel;    // shared-design browser
    std::function<void()> m_openUploadPanel;     // upload
    std::function<void()> m_openVersionPrompt;   // a newer app version is needed
    std::function<void()> m_showReviewPrompt;    // store review
    std::function<void()> m_openLoginBonusPanel; // grant or count down
    // Registers the device again when the version tag is unknown because no
    // registration answer arrived, then calls `retry`; false when not needed.
    std::function<bool(std::function<void()> retry)> m_registerAgain;
    // Capture and share: from the preview controls, from the menu, after a
    // read-back, and the test capture.
    struct ShareHandlers {
        std::function<void()> onShare, onShare2, EndCapture, onTest;
    };
    ShareHandlers m_shareHandlers;
    std::string appUrl; // the app's store page: the link of a share (configuration)
};

} // namespace brastel
