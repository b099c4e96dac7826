#include "browser/record_cell.h"

#include <nlohmann/json.hpp>

#include "figure/armor_panel.h"

void RecordCell::showRecord(int32_t index, const saveItemInfo& record) {
    m_index = index;
    m_saveItemInfo = record;
    m_obj_armorPanel->setSaveData(record);
    show();
}

void RecordCell::clearRecord() {
    hide();
    // A fresh record is all zero with 60 zero jewels and a count of 0.
    m_obj_armorPanel->setSaveData(saveItemInfo{});
}

void RecordCell::describe(nlohmann::json& out) const {
    View::describe(out);
    out["index"] = m_index;
}
