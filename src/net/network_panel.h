// The shared-design browser of the main scene: the designs users uploaded,
// four to a page under four listing modes, each in a cell with its like and
// download counts; from a cell a like, a report (after a confirmation) or a
// load into the editor (after a confirmation with the design drawn large),
// which enters preview and counts one download.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "net/net_answer.h"
#include "net/network_cell.h"
#include "platform/i18n.h"
#include "platform/ui/button_view.h"
#include "platform/ui/scheduler.h"
#include "platform/ui/text_view.h"
#include "wire/save_item_info.h"

class obj_armorPanel;
class obj_msgPanel;
class DesignConfirmPanel;
class DownloadConfirmPanel;
namespace brastel {
class BusyIndicator;
struct SceneContext;
} // namespace brastel

class obj_networkPanel : public brastel::ui::View {
public:
    static constexpr int PAGEITEMCNT = 4;
    // Delays before a request goes out, in seconds, as each control has them.
    static constexpr double kOpenDelay = 0.3, kModeDelay = 0.2, kLeftDelay = 0.3, kRightDelay = 0.5;
    static constexpr double kReactionDelay = 0.5;
    static constexpr const char* kConnectFailure = N_("Failure to\nconnect to servers");
    static constexpr const char* kLinkCopied = N_("Link copied\n{1}");
    static constexpr const char* kReported = N_("Reported. Thank you.");
    static constexpr const char* kNotADesignLink = N_("This link does not name\na Brastel design.\nNothing was changed.");
    static constexpr const char* kDesignNotShared = N_("This design is not\nshared any more.\nNothing was changed.");
    static constexpr const char* kDesignRemoved = N_("This design was removed.\nNothing was changed.");
    static constexpr const char* kDesignUnreadable = N_("This design could\nnot be read.\nNothing was changed.");
    static constexpr const char* kNoClipboard = N_("The clipboard cannot be used");

    // Hidden until opened. The scene wires the main figure panel, the message
    // panel, the busy indicator and the preview switch afterwards.
    explicit obj_networkPanel(brastel::SceneContext& context);
    const char* typeName() const override { return "NetworkPanel"; }

    std::array<pref_networkPanel*, PAGEITEMCNT> m_pref_networkPanelArr{};
    int32_t m_pageCnt = 1;
    int32_t m_selectMode = 1;
    int32_t m_ttlSWCnt = 0;
    int32_t m_ttlPageCnt = 0;
    int32_t m_getswCnt = 0;
    std::vector<saveItemInfo> m_saveItemInfoArr = std::vector<saveItemInfo>(PAGEITEMCNT);
    saveItemInfo m_saveItemInfoLoad;
    saveItemInfo m_saveItemInfogood;
    saveItemInfo m_saveItemInfoTuuhou;

    brastel::BusyIndicator* m_Indicator = nullptr;
    obj_msgPanel* m_obj_msgPanel = nullptr;
    brastel::ui::ButtonView* m_leftBtn = nullptr;
    brastel::ui::ButtonView* m_rightBtn = nullptr;
    brastel::ui::TextView* m_pageText = nullptr;
    // Said over the empty sheet when a page holds no design.
    brastel::ui::TextView* m_nodataText = nullptr;
    DownloadConfirmPanel* m_dlDataKakuninnPanel = nullptr;
    obj_armorPanel* m_obj_armorPanelNW = nullptr;
    obj_armorPanel* m_obj_armorPanel = nullptr; // the main figure panel
    DesignConfirmPanel* m_tuuhouKakuninnPanel = nullptr;
    // The main scene controller's onPREVIEWBtn2 (preview after a load).
    std::function<void()> m_go_Main_onPREVIEWBtn2;

    void openPanl();
    void hidePanl();
    void onMode(int32_t mode);
    void onLeft();
    void onRight();
    void openSub();
    void endGetDataList(int64_t retStatus, int32_t retCode);
    void setItem();
    void hideItem();

    void selectItem(const saveItemInfo& record);
    // A design link ("brastel://d/<infoNo>"): fetches the design's file
    // from the server and asks, as a cell's tap does, whether to load it; a
    // link that names no shared design says so and changes nothing.
    void openLink(std::string_view link);
    brastel::ui::Task startOpenLink(int64_t infoNo);
    void hidedlDataKakuninnPanel();
    void selectItem2();

    // Copies the design's page address ("Copy link" of a cell) and says so.
    void onCopyLink(const saveItemInfo& design);
    void onGood(const saveItemInfo& design);
    void onGood2();
    void endGoodItem(int64_t retStatus, int32_t retCode);
    void showTuuhou(const saveItemInfo& design);
    void closeTuuhou();
    void onTuuhou();
    void onTuuho2();
    void endTuuhoItem(int64_t retStatus, int32_t retCode);
    void onAddDlCnt(const saveItemInfo& design);
    void onAddDlCnt2();

    // Requests of this browser still waiting for their answer.
    int waitingRequests() const { return m_waiting; }
    void describe(nlohmann::json& out) const override;
    nlohmann::json dumpState() const;

private:
    brastel::ui::Task startGetDataList(uint64_t serial);
    brastel::ui::Task startGoodItem(saveItemInfo design);
    brastel::ui::Task startTuuhoItem(saveItemInfo design);
    brastel::ui::Task startAddDlCnt(saveItemInfo design);
    void busyBegin();
    void busyEnd();
    void showModeTabs();

    brastel::SceneContext& m_context;
    std::array<brastel::ui::ButtonView*, 4> m_modeBtns{};
    std::array<brastel::ui::TextView*, 4> m_modeLabels{};
    // The page and mode on screen, which a failed listing returns to.
    int32_t m_shownPageCnt = 1;
    int32_t m_shownSelectMode = 1;
    // Each listing request's number: only the answer to the latest is applied.
    uint64_t m_listingSerial = 0;
    // The page that answer brought, applied by setItem().
    brastel::net::ListingPage m_received;
    int m_waiting = 0;
    int m_busy = 0;
    // Designs reported from this device in this scene: their report
    // control stays off, so a design is reported once.
    std::set<int64_t> m_reported;
    bool m_reporting = false;
    // The load confirmation was opened by a link over the closed browser,
    // which closes again with it.
    bool m_openedByLink = false;
};
