// The check every design record passes when it comes in from a file or a
// peer (save file, backup, design file, downloaded design, picture): it
// brings each value into what the editors can make and edit, so a damaged or
// hostile record can never put the live design out of reach of the editors.
// A record the app made itself passes unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/save_item_info.h"

namespace brastel {

struct RecordChange {
    std::string field; // the record field ("body1ID"), or "JW<j><field>" for jewel j as stored
    int32_t was = 0;
    int32_t now = 0;
};

struct RecordCheckReport {
    std::vector<RecordChange> changes;
    // Jewels left out because their identifier is not in the jewel table
    // (each also listed in `changes` as "JW<j>itemID" → 0).
    int droppedJewels = 0;

    bool changed() const { return !changes.empty(); }
    // "body1ID 12345 -> 0, JW2itemID 999999 -> 0 (dropped)", for the log.
    std::string describe() const;
};

// Brings the record into range, in place:
// - a part identifier outside its catalogue table becomes the table's first
//   entry (the empty part in the armour tables, the default part in the
//   tables that have no empty part); a jewel outside the jewel table is
//   dropped and the jewels behind it move up;
// - a part's colour type is brought to the nearest one its artwork has (1 ..
//   the catalogue's colour type of the part, so no layer is drawn from an
//   image that does not exist), a jewel's to 1..3; colour channels to 0..1;
// - sizes and positions are clamped to the editors' limits (core/step_rules.h)
//   plus the one step a button may take past a limit; a jewel's position to
//   the reach of a drag;
// - angles are brought into (-360, 360) by whole turns, which keeps the look;
// - the jewel count is clamped to 0..60 and the unused entries are zeroed.
// Records hold only integers, so there is nothing non-finite to mend here.
RecordCheckReport checkRecord(saveItemInfo& record);

// checkRecord over a list, with one warning in the log per changed record
// naming `source` ("the save file", "design file /x/y.brastel"). Returns how
// many records were changed.
int checkRecords(std::span<saveItemInfo> records, std::string_view source);

} // namespace brastel
