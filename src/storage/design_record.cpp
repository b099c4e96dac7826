/*
 * Copies the design being edited into a saveItemInfo record and back. Record members and live
 * variables come from one field table, so forEachLiveField can pair them up, and storing and
 * loading walk the same pairs. Integers are copied as they are, while floats go through toFixed
 * and fromFixed. Jewels are converted one by one by their own two functions.
 */
#include "storage/design_record.h"

#include <array>

#include "wire/fixed_point.h"

namespace brastel {
namespace {

#define BRASTEL_ARM(code) util_ItemInfo::armor(code)
#define BRASTEL_LAYER(code) util_ItemInfo::layer(code)
#define BRASTEL_FACE(code) util_ItemInfo::face(code)

using LiveGetter = LiveValueRef (*)();
// One getter per record field, in the table's order: the same list that
// declares the record, expanded with its live-design column.
const std::array<LiveGetter, kRecordFieldCount> kLive = {{
#define BRASTEL_LIVE_GETTER(name, kind, live) +[]() -> LiveValueRef { return &(live); },
    BRASTEL_RECORD_FIELDS(BRASTEL_LIVE_GETTER)
#undef BRASTEL_LIVE_GETTER
}};

#undef BRASTEL_ARM
#undef BRASTEL_LAYER
#undef BRASTEL_FACE

int32_t storeValue(LiveValueRef ref) {
    if (auto* i = std::get_if<int32_t*>(&ref)) return **i;
    return toFixed(*std::get<float*>(ref));
}

void loadValue(LiveValueRef ref, int32_t stored) {
    if (auto* i = std::get_if<int32_t*>(&ref)) {
        **i = stored;
    } else {
        *std::get<float*>(ref) = fromFixed(stored);
    }
}

} // namespace

void forEachLiveField(const std::function<void(const RecordField&, LiveValueRef)>& visit) {
    auto fields = recordFields();
    // Fields and getters are matched by index alone, so recordFields() must keep the same table
    // order as kLive.
    for (size_t i = 0; i < fields.size(); ++i) visit(fields[i], kLive[i]());
}

saveItemInfo recordFromLiveDesign() {
    saveItemInfo rec;
    forEachLiveField([&](const RecordField& f, LiveValueRef ref) { rec.*f.member = storeValue(ref); });
    auto jewels = std::make_shared<JewelArray>();
    const auto& list = util_ItemInfo::g_listJewel;
    // Jewels past kRecordJewelCount are not stored, and jitemCnt gets the clipped number, so it
    // never exceeds the array.
    size_t n = std::min(list.size(), size_t(kRecordJewelCount));
    for (size_t j = 0; j < n; ++j) (*jewels)[j] = jewelToRecord(list[j]);
    rec.jitemCnt = static_cast<int32_t>(n);
    rec.structJewelArr = std::move(jewels);
    return rec;
}

// Does not read the record's jewel array; jewelFromRecord converts its entries one at a time.
void applyRecordFields(const saveItemInfo& record) {
    forEachLiveField([&](const RecordField& f, LiveValueRef ref) { loadValue(ref, record.*f.member); });
}

saveJewelInfo jewelToRecord(const structJewel& j) {
    saveJewelInfo out;
// Both branches are compiled for each field whatever its kind, hence the casts on live.
#define BRASTEL_JEWEL_STORE(name, kind, live) \
    out.name = (FieldKind::kind == FieldKind::Int) ? static_cast<int32_t>(live) : toFixed(static_cast<float>(live));
    BRASTEL_JEWEL_FIELDS(BRASTEL_JEWEL_STORE)
#undef BRASTEL_JEWEL_STORE
    return out;
}

structJewel jewelFromRecord(const saveJewelInfo& stored, int32_t indexPos, int32_t itemAddID) {
    structJewel j;
    j.itemID = stored.itemID;
    j.itemColortype = stored.itemColortype;
    j.scale = fromFixed(stored.scale);
    j.pos = {fromFixed(stored.posX), fromFixed(stored.posY)};
    j.rotate = fromFixed(stored.rotate);
    j.itemColor1 = {fromFixed(stored.itemColor1_r), fromFixed(stored.itemColor1_g), fromFixed(stored.itemColor1_b), 1};
    j.itemColor2 = {fromFixed(stored.itemColor2_r), fromFixed(stored.itemColor2_g), fromFixed(stored.itemColor2_b), 1};
    // Not read from the record: the caller supplies both numbers.
    j.indexPos = indexPos;
    j.itemAddID = itemAddID;
    return j;
}

} // namespace brastel
