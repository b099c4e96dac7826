// One cell of the shared-design browser: the design drawn as a small figure
// (a tap on it asks to load the design), its like count with the like
// control, its download count and the report control.
#pragma once

#include <cstdint>
#include <functional>

#include "browser/record_cell.h"
#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

class pref_networkPanel : public RecordCell {
public:
    static constexpr float kWidth = 470;
    static constexpr float kHeight = 610;

    explicit pref_networkPanel(std::string name);
    const char* typeName() const override { return "NetworkCell"; }

    // What the cell's controls ask of the browser; set once by it.
    std::function<void(const saveItemInfo&)> m_onSelect;
    std::function<void(const saveItemInfo&)> m_onGood;
    std::function<void(const saveItemInfo&)> m_onTuuhou;
    // Copies the design's page address.
    std::function<void(const saveItemInfo&)> m_onCopyLink;

    brastel::ui::TextView* m_goodCnt = nullptr;
    brastel::ui::ButtonView* m_goodBtn = nullptr;
    brastel::ui::TextView* m_dlCnt = nullptr;

    void showItem(int32_t index, const saveItemInfo& record);
    // Hides the cell and draws an all-zero record, so no old figure remains.
    void hidePanl();
    void onSelectSW();
    // Shows the like as counted at once: the count one higher, the control
    // gone. `undoGood` puts both back when the server did not count it.
    void onGood();
    void undoGood();
    void onTuuhou();
    // A design this device has reported shows no report control.
    void setReported(bool reported);
    void onCopyLink();

    void describe(nlohmann::json& out) const override;

private:
    brastel::ui::ImageView* m_likedMark = nullptr;
};
