// One design read from a set-aside file, in the recovery list: its small
// figure, where it came from, whether it is already saved, and a tick that a
// tap on the cell turns on and off.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/ui/text_view.h"
#include "wire/save_item_info.h"

class obj_armorPanel;

class pref_recoverItemPanel : public brastel::ui::View {
public:
    static constexpr float kWidth = 440;
    static constexpr float kHeight = 600;

    explicit pref_recoverItemPanel(std::string name);
    const char* typeName() const override { return "RecoverItemCell"; }

    // `file` and `design`: where in the set-aside list the design is.
    void showItem(size_t file, size_t design, const saveItemInfo& record, const std::string& caption,
                  bool alreadySaved);
    // Turns the tick on or off.
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }
    // A tap on the cell: the tick changes and the owner hears of it.
    void onChoose();
    std::function<void()> m_onChanged;

    size_t m_file = 0;
    size_t m_design = 0;

    void describe(nlohmann::json& out) const override;

private:
    obj_armorPanel* m_figure = nullptr;
    brastel::ui::TextView* m_captionText = nullptr;
    brastel::ui::View* m_savedBadge = nullptr;
    brastel::ui::View* m_tick = nullptr;
    brastel::ui::View* m_frame = nullptr;
    bool m_chosen = false;
};
