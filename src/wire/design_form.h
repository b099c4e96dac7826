// A design on the wire: the upload's form fields and the listing answer's
// keys, both built from the record's field tables so no name is written twice.
//
// Upload:  the 284 record fields by name, "jitemCnt", then per jewel j the
//          twelve fields as "jw" + field + j          ("jwitemID0").
// Listing: per design i, "infoNo"+i, every record field + i, "goodCnt"+i,
//          "chkGood"+i, "dlcnt"+i, "jitemCnt"+i, then per jewel j the keys
//          "jw" + i + field + j                        ("jw0itemID1").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "wire/form.h"
#include "wire/save_item_info.h"

namespace brastel {

// ---- Upload ---------------------------------------------------------------

// Every upload field in the order appendUploadFields writes them; parse an
// upload against it (FormReader::parse) to read it without lookups.
const FormSchema& uploadFormSchema();

// "jw" + jewelFields()[field].name + j, for j in 0..59.
std::string_view uploadJewelKey(size_t field, int j);

// Appends the design's upload fields in the order the app sends them. Only
// the first min(jitemCnt, 60) jewels are sent.
void appendUploadFields(Form& form, const saveItemInfo& design);

enum class DesignFormError { None, MissingField, NotInteger, JewelCountOutOfRange, UnexpectedJewelField };
std::string_view to_string(DesignFormError error);

struct DesignFormResult {
    DesignFormError error = DesignFormError::None;
    std::string field; // the offending field name, when there is one
    saveItemInfo design;
};

// Reads an uploaded design: every record field and "jitemCnt" (0..60) must be
// a plain decimal int32, and exactly the jewel fields that "jitemCnt" implies
// must be present. Any other name beginning "jw" (a jewel at or past
// "jitemCnt", one numbered 60 or more, a field jewels do not have) is
// refused rather than dropped, so nothing the sender meant is lost silently.
// Other names in the form (the frame's fields) are not looked at.
DesignFormResult readUploadedDesign(const FormReader& form);

// ---- Listing --------------------------------------------------------------

// Every key of design i (0..3) of a listing answer, built once.
class ListingKeys {
public:
    static const ListingKeys& get();

    std::string_view infoNo(int i) const { return m_infoNo[size_t(i)]; }
    std::string_view field(int i, size_t f) const { return m_fields[size_t(i)][f]; }
    std::string_view goodCnt(int i) const { return m_goodCnt[size_t(i)]; }
    std::string_view chkGood(int i) const { return m_chkGood[size_t(i)]; }
    std::string_view dlcnt(int i) const { return m_dlcnt[size_t(i)]; }
    std::string_view jitemCnt(int i) const { return m_jitemCnt[size_t(i)]; }
    std::string_view jewel(int i, size_t f, int j) const { return m_jewels[size_t(i)][size_t(j)][f]; }

private:
    ListingKeys();
    static constexpr size_t kDesigns = 4;
    std::array<std::string, kDesigns> m_infoNo, m_goodCnt, m_chkGood, m_dlcnt, m_jitemCnt;
    std::array<std::array<std::string, kRecordFieldCount>, kDesigns> m_fields;
    std::array<std::array<std::array<std::string, kJewelFieldCount>, kRecordJewelCount>, kDesigns> m_jewels;
};

// Reads design i of a listing answer through `lookup`, which gives a key's
// integer value or nothing when the key is missing or not an integer. Missing
// keys, an out-of-range value or a "jitemCnt" outside 0..60 give nothing.
using ListingLookup = std::function<std::optional<int64_t>(std::string_view key)>;
std::optional<saveItemInfo> readListedDesign(int i, const ListingLookup& lookup);

} // namespace brastel
