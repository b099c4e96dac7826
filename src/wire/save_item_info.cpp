/*
 * Expands the lists of record_fields.def into constant tables that pair each field's name with a
 * pointer to its member, so code can walk a record without naming its fields. sameDesign() does
 * so, then compares the jewels that jewels() cuts from the shared array.
 */
#include "wire/save_item_info.h"

#include <algorithm>

namespace {

constexpr std::array<RecordField, kRecordFieldCount> kFields = {{
#define BRASTEL_DESCRIBE_FIELD(name, kind, live) {#name, FieldKind::kind, &saveItemInfo::name},
    BRASTEL_RECORD_FIELDS(BRASTEL_DESCRIBE_FIELD)
#undef BRASTEL_DESCRIBE_FIELD
}};

constexpr std::array<JewelField, kJewelFieldCount> kJewelFields = {{
#define BRASTEL_DESCRIBE_JEWEL(name, kind, live) {#name, FieldKind::kind, &saveJewelInfo::name},
    BRASTEL_JEWEL_FIELDS(BRASTEL_DESCRIBE_JEWEL)
#undef BRASTEL_DESCRIBE_JEWEL
}};

} // namespace

std::shared_ptr<const JewelArray> saveItemInfo::zeroJewels() {
    static const std::shared_ptr<const JewelArray> kZero = std::make_shared<const JewelArray>();
    return kZero;
}

std::span<const saveJewelInfo> saveItemInfo::jewels() const {
    size_t n = size_t(std::clamp(jitemCnt, 0, kRecordJewelCount));
    return std::span<const saveJewelInfo>(structJewelArr->data(), n);
}

bool saveItemInfo::sameDesign(const saveItemInfo& other) const {
    for (const RecordField& f : kFields) {
        if (this->*f.member != other.*f.member) return false;
    }
    // Compared on its own because jewels() clamps: counts of 60 and 70 both give 60 jewels, yet
    // such records differ.
    if (jitemCnt != other.jitemCnt) return false;
    auto a = jewels(), b = other.jewels();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::span<const RecordField> recordFields() { return kFields; }
std::span<const JewelField> jewelFields() { return kJewelFields; }
