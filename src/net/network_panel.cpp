/*
 * Runs the paged browser of shared designs, from asking the server for a page to filling four
 * reused cells and acting on their presses. A page or mode press changes the wanted page at once,
 * waits a moment, then goes through openSub, startGetDataList, endGetDataList and setItem. Likes
 * and reports have the same shape: a delay, a coroutine that posts, and an end step. A load starts
 * from a cell or a link and passes a confirmation card before selectItem2. m_waiting counts
 * unanswered requests, while m_busy counts the waits shown to the user, so a busyBegin must be
 * paired with one busyEnd.
 */
#include "net/network_panel.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "browser/design_confirm_panel.h"
#include "core/busy_indicator.h"
#include "core/msg_panel.h"
#include "core/scene.h"
#include "core/settings.h"
#include "core/ui_sprites.h"
#include "figure/armor_panel.h"
#include "net/download_confirm_panel.h"
#include "net/util_net.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/util.h"
#include "shared/design_links.h"
#include "storage/design_file.h"
#include "storage/design_record.h"
#include "storage/record_check.h"
#include "widgets/modal_backdrop.h"
#include "widgets/widget_look.h"
#include "wire/protocol.h"

using brastel::ui::ButtonView;
using brastel::ui::ImageView;
using brastel::ui::TextView;
using UiVec2 = brastel::ui::Vec2;
namespace look = brastel::widget_look;
namespace proto = brastel::protocol;

namespace {

// Positions count from the sheet's centre with y upwards, so the sheet reaches from -510 to 510
// and from -900 to 900.
constexpr float kSheetW = 1020, kSheetH = 1800;
constexpr float kHeaderY = 815, kTabsY = 700, kFooterY = -805;
// Centres of the 470 by 610 cells, in reading order. The columns cover -482 to -12 and 12 to 482,
// a gap of 24; the upper row ends at 625, just below the tabs, whose lower edge is at 652. A
// change of the cell size needs new numbers here.
constexpr UiVec2 kCellPos[obj_networkPanel::PAGEITEMCNT] = {{-247, 320}, {247, 320}, {-247, -315}, {247, -315}};
// The order is fixed by the mode numbers: label m belongs to mode m + 1, the value sent to the
// server.
constexpr const char* kModeLabels[4] = {N_("New"), N_("Most liked"), N_("Most loaded"), N_("Mine")};

// The like, report and download requests all send just this one field: the design's number as
// decimal text.
brastel::Form infoNoField(const saveItemInfo& design) {
    return {{std::string(proto::kInfoNo), std::to_string(design.infoNo)}};
}

} // namespace

obj_networkPanel::obj_networkPanel(brastel::SceneContext& context) : View("obj_networkPanel"), m_context(context) {
    brastel::widgets::addDimBackdrop(*this);
    emplace<ImageView>("m_back", brastel::ui_sprites::kPanelBack, look::kSheet)->setSize(kSheetW, kSheetH);
    auto* title = emplace<TextView>("m_titleText", "Shared designs", 60, look::kInk);
    title->setBold(true);
    title->setPosition(0, kHeaderY);
    auto* close = emplace<ButtonView>("hidePanl", UiVec2{110, 110});
    close->setPosition(kSheetW / 2 - 85, kHeaderY);
    close->setBackground(brastel::ui_sprites::kRoundButton, look::kAccent);
    close->setIcon("ui/close", look::kWhiteInk, {64, 64});
    close->onPress = [this] { hidePanl(); };

    // The tabs are 232 wide and 248 apart, centred at -372, -124, 124 and 372. The press handler
    // captures m by value, since the loop variable is gone by the time a tab is pressed.
    for (int m = 0; m < 4; ++m) {
        auto* tab = emplace<ButtonView>("onMode" + std::to_string(m + 1), UiVec2{232, 96});
        tab->setPosition(-372 + 248 * float(m), kTabsY);
        tab->setBackground(brastel::ui_sprites::kButtonBack, look::kQuiet);
        m_modeLabels[size_t(m)] = tab->setLabel(kModeLabels[m], 33, look::kInk);
        m_modeLabels[size_t(m)]->setBold(true);
        tab->onPress = [this, m] { onMode(m + 1); };
        m_modeBtns[size_t(m)] = tab;
    }

    for (int k = 0; k < PAGEITEMCNT; ++k) {
        auto* cell = emplace<pref_networkPanel>("cell_" + std::to_string(k));
        cell->setPosition(kCellPos[k].x, kCellPos[k].y);
        // A cell hands over its own record, so these handlers need no cell index and work the same
        // after the cell was refilled with another page.
        cell->m_onSelect = [this](const saveItemInfo& d) { selectItem(d); };
        cell->m_onGood = [this](const saveItemInfo& d) { onGood(d); };
        cell->m_onTuuhou = [this](const saveItemInfo& d) { showTuuhou(d); };
        cell->m_onCopyLink = [this](const saveItemInfo& d) { onCopyLink(d); };
        m_pref_networkPanelArr[size_t(k)] = cell;
    }

    // Page buttons start hidden, because the number of pages is unknown until a listing has
    // answered; setItem decides which of them to show.
    auto pageButton = [this](const char* name, float x, const char* icon, std::function<void()> press) {
        auto* b = emplace<ButtonView>(name, UiVec2{200, 110});
        b->setPosition(x, kFooterY);
        b->setBackground(brastel::ui_sprites::kButtonBack, look::kAccent);
        b->setIcon(icon, look::kWhiteInk, {72, 72});
        b->onPress = std::move(press);
        b->hide();
        return b;
    };
    m_nodataText = emplace<TextView>("m_nodataText", "No shared designs here yet", 46, look::kSoftInk);
    m_nodataText->setPosition(0, 60);
    m_nodataText->hide();

    m_leftBtn = pageButton("m_leftBtn", -300, "ui/page_prev", [this] { onLeft(); });
    m_pageText = emplace<TextView>("m_pageText", "", 54, look::kInk);
    m_pageText->setBold(true);
    m_pageText->setPosition(0, kFooterY);
    m_rightBtn = pageButton("m_rightBtn", 300, "ui/page_next", [this] { onRight(); });

    m_tuuhouKakuninnPanel = emplace<DesignConfirmPanel>(
        "m_tuuhouKakuninnPanel",
        ConfirmPanelLook{N_("Report this design?"),
                         N_("Tell us it should not be shared.\nDesigns reported by several people\nare taken down."),
                         N_("Report"), "onTuuhou", "closeTuuhou", AcceptStyle::Destructive, true});
    m_tuuhouKakuninnPanel->onAccept = [this] { onTuuhou(); };
    // Cancel goes through closeTuuhou rather than hiding the card directly, so it is refused while
    // a report is on its way.
    m_tuuhouKakuninnPanel->onCancel = [this] { closeTuuhou(); };
    m_dlDataKakuninnPanel = emplace<DownloadConfirmPanel>();
    m_dlDataKakuninnPanel->onLoad = [this] { selectItem2(); };
    m_dlDataKakuninnPanel->onCancel = [this] { hidedlDataKakuninnPanel(); };
    // A second pointer to the figure inside the confirmation card, through which selectItem draws
    // the chosen design. It can be taken only once the card exists.
    m_obj_armorPanelNW = m_dlDataKakuninnPanel->m_obj_armorPanelNW;
    // Colours the tab of the starting mode; it needs the button and label arrays filled by the
    // loop above.
    showModeTabs();
    setVisible(false);
}

// Adds one wait, also when no indicator is wired, so the count stays paired with busyEnd. With a
// listing and a like under way m_busy is 2; the first to end leaves 1 and the indicator stays, the
// second brings 0 and hides it.
void obj_networkPanel::busyBegin() {
    ++m_busy;
    // Above the browser and its cards, which come to the front when they
    // open: a slow server is seen to be waited for.
    if (m_Indicator) {
        m_Indicator->show();
        m_Indicator->bringToFront();
    }
}

void obj_networkPanel::busyEnd() {
    // Several waits may overlap (a like during a listing): the indicator
    // stays until the last of them has ended.
    if (m_busy > 0) --m_busy;
    if (m_busy == 0 && m_Indicator) m_Indicator->hide();
}

void obj_networkPanel::showModeTabs() {
    for (int m = 0; m < 4; ++m)
        m_modeBtns[size_t(m)]->setBackground(brastel::ui_sprites::kButtonBack,
                                             m + 1 == m_selectMode ? look::kAccent : look::kQuiet);
    for (int m = 0; m < 4; ++m) m_modeLabels[size_t(m)]->setColor(m + 1 == m_selectMode ? look::kWhiteInk : look::kInk);
}

// Empties the cells and takes away the empty-page text, but keeps m_saveItemInfoArr, from which
// setItem can fill the cells again after a failed listing.
void obj_networkPanel::hideItem() {
    for (pref_networkPanel* cell : m_pref_networkPanelArr) cell->hidePanl();
    m_nodataText->hide();
}

void obj_networkPanel::openPanl() {
    hideItem();
    show();
    bringToFront();
    // Begun before the delay so the indicator shows at once. The matching busyEnd comes when the
    // listing started by openSub has ended, whether it was applied, failed or was outdated.
    busyBegin();
    m_context.scheduler->after(kOpenDelay, owner(), [this] { openSub(); });
}

// Page and mode are kept, so the next openPanl asks for the same page again. The cells are emptied
// before the sprites are released, so that sprites used only by their figures can count as unused.
void obj_networkPanel::hidePanl() {
    hide();
    hideItem();
    m_context.releaseUnusedSprites();
}

void obj_networkPanel::onMode(int32_t mode) {
    // Another mode is another list, so it starts from its first page. The tab colours follow at
    // once; a failed listing sets page, mode and colours back in endGetDataList.
    m_pageCnt = 1;
    m_selectMode = mode;
    showModeTabs();
    busyBegin();
    m_context.scheduler->after(kModeDelay, owner(), [this] { openSub(); });
}

void obj_networkPanel::onLeft() {
    if (m_pageCnt <= 1) return;
    // The page number moves at the press, not at the answer, so quick presses add up and the check
    // above holds for each of them: from page 3, two presses reach 1 and a third does nothing.
    --m_pageCnt;
    busyBegin();
    m_context.scheduler->after(kLeftDelay, owner(), [this] { openSub(); });
}

void obj_networkPanel::onRight() {
    // Before the first good listing m_ttlPageCnt is 0, so this also stops presses while the number
    // of pages is unknown.
    if (m_pageCnt >= m_ttlPageCnt) return;
    ++m_pageCnt;
    busyBegin();
    m_context.scheduler->after(kRightDelay, owner(), [this] { openSub(); });
}

// The common end of the open, mode and page delays. It calls no busyBegin itself: the caller must
// have done so, or the listing's busyEnd would take away another request's wait.
void obj_networkPanel::openSub() {
    hideItem();
    m_context.releaseUnusedSprites();
    // The raised serial marks earlier listings as outdated. If two page presses lead to two
    // listings, numbered 1 and 2, an answer to number 1 that arrives after number 2 has started is
    // dropped.
    m_context.scheduler->start(owner(), startGetDataList(++m_listingSerial));
}

// Asks for the wanted page and applies the answer only if no newer listing has started meanwhile.
// The serial is a parameter, so it keeps its value across the wait while m_listingSerial moves on.
brastel::ui::Task obj_networkPanel::startGetDataList(uint64_t serial) {
    const brastel::Form fields = {{std::string(proto::kPageItemCnt), std::to_string(PAGEITEMCNT)},
                                  {std::string(proto::kPageCnt), std::to_string(m_pageCnt)},
                                  {std::string(proto::kSelectMode), std::to_string(m_selectMode)}};
    brastel::HttpRequest request = util_Net::dataRequest(proto::kListScript, fields);
    ++m_waiting;
    brastel::HttpResponse response = co_await m_context.http->post(std::move(request));
    --m_waiting;
    // Read into a local page first, so an outdated or failed answer leaves m_received untouched.
    brastel::net::ListingPage page;
    const brastel::net::NetResult r =
        brastel::net::readListingAnswer(response, util_Net::g_uuid, appSettings().DATA_CHKKEY, &page);
    // An older listing answering late must not replace the page the user
    // asked for since; it only ends its own wait.
    if (serial != m_listingSerial) {
        busyEnd();
        co_return;
    }
    if (r.retCode == 0) {
        // Designs from the server are outside input: brought into what the
        // editors can make before any is drawn or loaded.
        brastel::checkRecords(page.designs, "a page of shared designs");
        m_received = std::move(page);
    }
    endGetDataList(r.retStatus, r.retCode);
}

void obj_networkPanel::endGetDataList(int64_t retStatus, int32_t retCode) {
    util::showAppXLog("endGetDataList " + std::to_string(retStatus) + " " + std::to_string(retCode));
    if (retCode != 0) {
        // The page on screen stays what it was, so the next press of a page
        // control moves from there instead of skipping a page.
        m_pageCnt = m_shownPageCnt;
        m_selectMode = m_shownSelectMode;
        showModeTabs();
        // The designs that were shown come back: a failure leaves nothing
        // blank, and the message says what went wrong.
        setItem();
        if (m_obj_msgPanel) m_obj_msgPanel->openPanl(kConnectFailure);
    } else {
        m_ttlSWCnt = m_received.ttlSWCnt;
        m_getswCnt = m_received.getswCnt;
        // Rounds up to whole pages: 9 designs give 9 / 4 = 2 and a remainder, so 3 pages; 8 give
        // 2, and 0 give 0.
        m_ttlPageCnt = m_ttlSWCnt / PAGEITEMCNT + (m_ttlSWCnt % PAGEITEMCNT != 0 ? 1 : 0);
        m_saveItemInfoArr = m_received.designs;
        m_shownPageCnt = m_pageCnt;
        m_shownSelectMode = m_selectMode;
        setItem();
    }
    busyEnd();
}

void obj_networkPanel::setItem() {
    hideItem();
    // The server's count alone is not relied on: the loop also ends at the number of cells and at
    // the number of records held, so a count of 6 with 3 records fills three cells.
    for (int i = 0; i < m_getswCnt && i < PAGEITEMCNT && size_t(i) < m_saveItemInfoArr.size(); ++i) {
        const saveItemInfo& design = m_saveItemInfoArr[size_t(i)];
        m_pref_networkPanelArr[size_t(i)]->showItem(i, design);
        // Set for each filled cell, both on and off, because a cell that hid its report control
        // for one design may now show another.
        m_pref_networkPanelArr[size_t(i)]->setReported(m_reported.count(design.infoNo) > 0);
    }
    m_nodataText->setVisible(m_getswCnt == 0);
    m_pageText->setText(m_ttlPageCnt < 1 ? std::string()
                                         : std::to_string(m_pageCnt) + " / " + std::to_string(m_ttlPageCnt));
    m_leftBtn->hide();
    m_rightBtn->hide();
    // With three pages, page 1 shows just the right button, page 2 both and page 3 just the left.
    // One page or none shows neither.
    if (m_ttlPageCnt > 1) {
        m_leftBtn->setVisible(m_pageCnt != 1);
        m_rightBtn->setVisible(m_pageCnt < m_ttlPageCnt);
    }
}

// ---- loading a design

void obj_networkPanel::selectItem(const saveItemInfo& record) {
    // Kept for selectItem2, which runs when the card is accepted and is given no record of its
    // own.
    m_saveItemInfoLoad = record;
    m_obj_armorPanelNW->setSaveData(record);
    m_dlDataKakuninnPanel->show();
    m_dlDataKakuninnPanel->bringToFront();
}

void obj_networkPanel::hidedlDataKakuninnPanel() {
    m_dlDataKakuninnPanel->hide();
    // Reads and clears the flag in one step. A browser shown only to carry the card closes with
    // it; one the user had opened stays.
    if (std::exchange(m_openedByLink, false)) hidePanl();
}

// Refuses a link that cannot be parsed, then a setup without sharing, both before any request goes
// out. The browser is not shown here but after the design has arrived, so a refusal leaves the
// screen as it was apart from the message.
void obj_networkPanel::openLink(std::string_view link) {
    util::showAppXLog("openLink " + std::string(link));
    const brastel::ParsedLink parsed = brastel::parseDesignLink(link);
    if (parsed.error != brastel::LinkError::None) {
        if (m_obj_msgPanel) m_obj_msgPanel->openPanl(kNotADesignLink);
        return;
    }
    if (!util_Net::sharingConfigured()) {
        if (m_obj_msgPanel) m_obj_msgPanel->openPanl(kConnectFailure);
        return;
    }
    m_context.scheduler->start(owner(), startOpenLink(parsed.infoNo));
}

brastel::ui::Task obj_networkPanel::startOpenLink(int64_t infoNo) {
    brastel::HttpRequest request;
    request.url = brastel::designFileUrl(appSettings().DATA_HOSTURL, infoNo);
    // The request goes through http->post like the others, but this field makes it a GET: a
    // design's file is fetched by its address, without form fields.
    request.method = brastel::HttpRequest::Method::Get;
    request.timeoutSeconds = util_Net::kTimeoutSeconds;
    busyBegin();
    ++m_waiting;
    brastel::HttpResponse response = co_await m_context.http->post(std::move(request));
    --m_waiting;
    busyEnd();
    // The branches below leave either a design or a reason for refusal, so refusal is set whenever
    // design is empty.
    const char* refusal = nullptr;
    std::optional<saveItemInfo> design;
    if (response.outcome != brastel::HttpResponse::Outcome::Answered) {
        refusal = kConnectFailure;
    } else if (response.status == 404) {
        refusal = kDesignNotShared;
    } else if (response.status == 410) {
        refusal = kDesignRemoved;
    } else if (response.status != 200) {
        refusal = kConnectFailure;
    } else {
        // The file passes the record check every loaded design passes.
        brastel::DesignFileContent read = brastel::readDesignFileText(response.body, brastel::DesignFileKind::Design);
        // A design link stands for one design, so a readable file with none or several is refused
        // as unreadable.
        if (read.ok() && read.designs.size() == 1) design = std::move(read.designs[0]);
        else refusal = kDesignUnreadable;
    }
    if (!design) {
        util::showAppXLog(std::string("openLink refused: ") + refusal);
        if (m_obj_msgPanel) m_obj_msgPanel->openPanl(refusal);
        co_return;
    }
    // The number is taken from the link, so the download count and the remembered share go to the
    // design that was asked for, whatever the file held.
    design->infoNo = infoNo;
    // Over a closed browser the sheet opens with empty cells and the flag is set, so cancelling
    // closes it again. Over an open one the listed page stays behind the card.
    if (!isVisible()) {
        hideItem();
        show();
        m_openedByLink = true;
    }
    bringToFront();
    selectItem(*design);
}

void obj_networkPanel::selectItem2() {
    util::showAppXLog("selectItem2 ");
    const saveItemInfo design = m_saveItemInfoLoad;
    // The load closes the browser by way of onAddDlCnt2. A flag left set would make cancelling a
    // card in a later, normally opened browser close that browser too.
    m_openedByLink = false;
    // Has to come before the live design is read below, so that the loaded design is the one
    // remembered under this number.
    if (m_obj_armorPanel) m_obj_armorPanel->showPanel2(design);
    // The live design is now a shared one: sharing it gives its page.
    brastel::rememberSharedDesign(brastel::recordFromLiveDesign(), design.infoNo);
    m_dlDataKakuninnPanel->hide();
    if (m_go_Main_onPREVIEWBtn2) m_go_Main_onPREVIEWBtn2();
    onAddDlCnt(design);
}

// ---- links

void obj_networkPanel::onCopyLink(const saveItemInfo& design) {
    util::showAppXLog("onCopyLink " + std::to_string(design.infoNo));
    const std::string url = brastel::designPageUrl(appSettings().DATA_HOSTURL, design.infoNo);
    // False both without a clipboard and when setting the text fails; either way the user gets the
    // no-clipboard message instead of the address.
    const bool copied = m_context.clipboard && m_context.clipboard->setText(url);
    if (m_obj_msgPanel) m_obj_msgPanel->openPanl(copied ? brastel::fill(brastel::tr(kLinkCopied), {url}) : std::string(kNoClipboard));
}

// ---- likes

void obj_networkPanel::onGood(const saveItemInfo& design) {
    m_saveItemInfogood = design;
    busyBegin();
    // Each like carries the design it was pressed for: a second like within
    // the delay must not send the second design twice.
    m_context.scheduler->after(kReactionDelay, owner(), [this, design] {
        m_saveItemInfogood = design;
        onGood2();
    });
}

// Reads the member that the delayed step has just set again, and hands it on by value.
void obj_networkPanel::onGood2() { m_context.scheduler->start(owner(), startGoodItem(m_saveItemInfogood)); }

// The design is taken by value so that the coroutine has its own copy; m_saveItemInfogood may hold
// another design by the time the answer comes. A success changes nothing on screen, as the cell
// raised its count at the press.
brastel::ui::Task obj_networkPanel::startGoodItem(saveItemInfo design) {
    util::showAppXLog("startGoodItem Start");
    brastel::HttpRequest request = util_Net::dataRequest(proto::kGoodScript, infoNoField(design));
    ++m_waiting;
    brastel::HttpResponse response = co_await m_context.http->post(std::move(request));
    --m_waiting;
    const brastel::net::NetResult r = brastel::net::readDataAnswer(response, util_Net::g_uuid, appSettings().DATA_CHKKEY,
                                                                   brastel::net::DataRequest::Like)
                                          .result;
    util::showAppXLog("startGoodItem end");
    // A like the server did not count is not shown as counted: the cell that
    // still shows this design gets its count and its control back.
    if (r.retCode != 0)
        for (pref_networkPanel* cell : m_pref_networkPanelArr)
            if (cell->isVisible() && cell->m_saveItemInfo.infoNo == design.infoNo) cell->undoGood();
    endGoodItem(r.retStatus, r.retCode);
}

void obj_networkPanel::endGoodItem(int64_t retStatus, int32_t retCode) {
    util::showAppXLog("endGoodItem " + std::to_string(retStatus) + " " + std::to_string(retCode));
    // Ends the wait begun in onGood, for a counted like and a failed one alike.
    busyEnd();
}

// ---- reports

void obj_networkPanel::showTuuhou(const saveItemInfo& design) {
    m_saveItemInfoTuuhou = design;
    m_tuuhouKakuninnPanel->showDesign(design);
    m_tuuhouKakuninnPanel->show();
    m_tuuhouKakuninnPanel->bringToFront();
}

void obj_networkPanel::closeTuuhou() {
    // The card stays up while a report is under way; endTuuhoItem takes it down.
    if (m_reporting) return;
    m_tuuhouKakuninnPanel->hide();
}

void obj_networkPanel::onTuuhou() {
    // One report per confirmation: a second press while it is on its way
    // sends nothing.
    if (m_reporting) return;
    // Set before the delay, so it covers both the delay and the request. It is cleared in
    // endTuuhoItem, which runs after a failed answer too.
    m_reporting = true;
    busyBegin();
    m_context.scheduler->after(kReactionDelay, owner(), [this, design = m_saveItemInfoTuuhou] {
        m_saveItemInfoTuuhou = design;
        onTuuho2();
    });
}

void obj_networkPanel::onTuuho2() { m_context.scheduler->start(owner(), startTuuhoItem(m_saveItemInfoTuuhou)); }

// Sends the report and records it only when the server accepted it; after a failure the cell keeps
// its report control and the user can try again.
brastel::ui::Task obj_networkPanel::startTuuhoItem(saveItemInfo design) {
    util::showAppXLog("startTuuhoItem Start");
    brastel::HttpRequest request = util_Net::dataRequest(proto::kReportScript, infoNoField(design));
    ++m_waiting;
    brastel::HttpResponse response = co_await m_context.http->post(std::move(request));
    --m_waiting;
    const brastel::net::NetResult r = brastel::net::readDataAnswer(response, util_Net::g_uuid, appSettings().DATA_CHKKEY,
                                                                   brastel::net::DataRequest::Report)
                                          .result;
    util::showAppXLog("startTuuhoItem end");
    if (r.retCode == 0) {
        // Counted: the design cannot be reported twice from this device.
        m_reported.insert(design.infoNo);
        for (pref_networkPanel* cell : m_pref_networkPanelArr)
            if (cell->isVisible() && cell->m_saveItemInfo.infoNo == design.infoNo) cell->setReported(true);
    }
    endTuuhoItem(r.retStatus, r.retCode);
}

void obj_networkPanel::endTuuhoItem(int64_t retStatus, int32_t retCode) {
    util::showAppXLog("endTuuhoItem " + std::to_string(retStatus) + " " + std::to_string(retCode));
    m_reporting = false;
    // Hidden directly rather than through closeTuuhou, whose check is meant for the user's cancel.
    m_tuuhouKakuninnPanel->hide();
    busyEnd();
    // The user hears what became of the report.
    if (m_obj_msgPanel) m_obj_msgPanel->openPanl(retCode == 0 ? kReported : kConnectFailure);
}

// ---- download counts

void obj_networkPanel::onAddDlCnt(const saveItemInfo& design) {
    m_saveItemInfoLoad = design;
    // Puts the count request and the closing of the browser into the next frame, after the load
    // and the switch to preview. The lambda's copy is stored again there because onAddDlCnt2 reads
    // the member.
    m_context.scheduler->nextFrame(owner(), [this, design] {
        m_saveItemInfoLoad = design;
        onAddDlCnt2();
    });
}

void obj_networkPanel::onAddDlCnt2() {
    m_context.scheduler->start(owner(), startAddDlCnt(m_saveItemInfoLoad));
    // This is where the browser closes after a load; selectItem2 itself hides only the card.
    hidePanl();
}

// Shows no busy indicator and no message, as the load is already done and does not depend on the
// count. The request is still counted in m_waiting.
brastel::ui::Task obj_networkPanel::startAddDlCnt(saveItemInfo design) {
    util::showAppXLog("startAddDlCnt Start");
    brastel::HttpRequest request = util_Net::dataRequest(proto::kDownloadScript, infoNoField(design));
    ++m_waiting;
    brastel::HttpResponse response = co_await m_context.http->post(std::move(request));
    --m_waiting;
    // Only the request reaching the server matters; the answer changes nothing.
    (void)response;
    util::showAppXLog("startAddDlCnt end");
}

void obj_networkPanel::describe(nlohmann::json& out) const {
    View::describe(out);
    out["pageCnt"] = m_pageCnt;
    out["selectMode"] = m_selectMode;
    out["ttlPageCnt"] = m_ttlPageCnt;
}

nlohmann::json obj_networkPanel::dumpState() const {
    return {{"m_pageCnt", m_pageCnt},   {"m_selectMode", m_selectMode}, {"m_ttlPageCnt", m_ttlPageCnt},
            {"m_ttlSWCnt", m_ttlSWCnt}, {"m_getswCnt", m_getswCnt}};
}
