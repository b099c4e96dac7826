// Conversions between the live design and the design record, both driven by
// the one field table of the record.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "core/item_info.h"
#include "wire/save_item_info.h"

namespace brastel {

// The live design converted field by field (doSaveData's conversion): part
// IDs, colour types and mirroring flags unchanged, every other value through
// the fixed-point rule; the live jewels in list order. Sharing fields stay 0.
saveItemInfo recordFromLiveDesign();

// Writes rows 1-284 of the record into the live design (integers unchanged,
// fixed point divided back). Jewels and fields the record does not hold
// (alpha channels, layer/eye colour types, the skin image) are left alone.
void applyRecordFields(const saveItemInfo& record);

saveJewelInfo jewelToRecord(const structJewel& jewel);
// A live jewel from a stored one: colours with alpha 1, empty name and uuid.
structJewel jewelFromRecord(const saveJewelInfo& stored, int32_t indexPos, int32_t itemAddID);

// A reference to the live value behind a record field.
using LiveValueRef = std::variant<int32_t*, float*>;
// Calls `visit` for each of the 284 record fields with its live value.
void forEachLiveField(const std::function<void(const RecordField&, LiveValueRef)>& visit);

} // namespace brastel
