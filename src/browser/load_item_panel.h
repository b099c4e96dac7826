// One cell of the saved-design browser: the design drawn as a small figure on
// its own thumbnail panel, its number in the list, a load button (a tap on
// the figure does the same) and a delete button.
#pragma once

#include <cstdint>
#include <functional>

#include "browser/record_cell.h"
#include "platform/ui/button_view.h"
#include "platform/ui/text_view.h"

class pref_loadItemPanel : public RecordCell {
public:
    static constexpr float kWidth = 470;
    static constexpr float kHeight = 640;

    explicit pref_loadItemPanel(std::string name);
    const char* typeName() const override { return "LoadItemCell"; }

    // What the cell's buttons ask of its owner; set once by the browser.
    std::function<void(const saveItemInfo& record)> m_onLoad;
    std::function<void(int32_t index)> m_onDelete;

    // Shows the record with its number in the list.
    void showItem(int32_t index, const saveItemInfo& record);
    // Hides the cell and empties its figure.
    void hideItem();
    // A tap on the figure or the load button: ask to load this design.
    void onSelect();
    // The delete button: ask to delete this design.
    void onDelItem();

    void describe(nlohmann::json& out) const override;

private:
    brastel::ui::TextView* m_numberText = nullptr;
};
