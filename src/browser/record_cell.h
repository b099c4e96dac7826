// A list cell that shows one design record, by its index in the list, as a
// small figure on the cell's own thumbnail panel. The saved-design and the
// shared-design browsers' cells build their controls around it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/view.h"
#include "wire/save_item_info.h"

class obj_armorPanel;

class RecordCell : public brastel::ui::View {
public:
    explicit RecordCell(std::string name) : View(std::move(name)) {}

    obj_armorPanel* m_obj_armorPanel = nullptr; // the cell's own thumbnail panel
    saveItemInfo m_saveItemInfo;
    int32_t m_index = 0; // index of the shown design in its list

    void describe(nlohmann::json& out) const override;

protected:
    // Stores both, draws the record on the cell's figure and shows the cell.
    void showRecord(int32_t index, const saveItemInfo& record);
    // Hides the cell and draws an all-zero record, which empties its figure
    // (and lets the artwork of the design it showed be released).
    void clearRecord();
};
