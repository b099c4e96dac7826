/*
 * Translates designs to and from named integer fields, for uploads and for listing answers. Upload
 * names are laid out once as numbered slots, and the writer, the reader and jewelSlot() all depend
 * on that one order, so they must change together. Both readers take the jewel count before the
 * jewels, since it decides which jewel fields are read. On bad input readUploadedDesign() names
 * the first field it refuses, while readListedDesign() just gives nothing.
 */
#include "wire/design_form.h"

#include <limits>

#include "wire/protocol.h"

namespace brastel {

namespace {

// The upload's fields in the order appendUploadFields writes them: the
// record fields, "jitemCnt", then jewel by jewel its twelve fields.
constexpr size_t kJitemCntSlot = size_t(kRecordFieldCount);
// With 284 record fields in slots 0 to 283, "jitemCnt" has slot 284 and the jewels begin at 285.
constexpr size_t kFirstJewelSlot = kJitemCntSlot + 1;

// Field 3 of jewel 2 is at 285 + 2 * 12 + 3 = 312.
size_t jewelSlot(size_t field, int j) { return kFirstJewelSlot + size_t(j) * size_t(kJewelFieldCount) + field; }

// All 60 jewels are named whatever a design holds, because the slots are fixed: 284 + 1 + 720 =
// 1005 names.
std::vector<std::string> uploadFieldNames() {
    std::vector<std::string> names;
    for (const RecordField& f : recordFields()) names.emplace_back(f.name);
    names.emplace_back(protocol::kJitemCnt);
    for (int j = 0; j < kRecordJewelCount; ++j) {
        for (const JewelField& f : jewelFields()) names.push_back("jw" + std::string(f.name) + std::to_string(j));
    }
    return names;
}

} // namespace

// The one instance lives until the program ends. The views uploadJewelKey() returns therefore stay
// valid, and readUploadedDesign() can tell by its address whether a form was parsed against it.
const FormSchema& uploadFormSchema() {
    static const FormSchema kSchema(uploadFieldNames());
    return kSchema;
}

std::string_view uploadJewelKey(size_t field, int j) { return uploadFormSchema().name(jewelSlot(field, j)); }

void appendUploadFields(Form& form, const saveItemInfo& design) {
    for (const RecordField& f : recordFields()) {
        form.push_back({std::string(f.name), std::to_string(design.*f.member)});
    }
    auto jewels = design.jewels();
    // The count comes from the jewels being sent, not from design.jitemCnt, so it agrees with the
    // fields that follow. The reader refuses a form where the two differ.
    form.push_back({std::string(protocol::kJitemCnt), std::to_string(jewels.size())});
    auto fields = jewelFields();
    for (size_t j = 0; j < jewels.size(); ++j) {
        for (size_t f = 0; f < fields.size(); ++f) {
            form.push_back({std::string(uploadJewelKey(f, int(j))), std::to_string(jewels[j].*fields[f].member)});
        }
    }
}

std::string_view to_string(DesignFormError error) {
    switch (error) {
    case DesignFormError::None: return "no error";
    case DesignFormError::MissingField: return "a design field is missing";
    case DesignFormError::NotInteger: return "a design field is not a 32-bit decimal integer";
    case DesignFormError::JewelCountOutOfRange: return "\"jitemCnt\" is outside 0..60";
    case DesignFormError::UnexpectedJewelField: return "a jewel field lies past \"jitemCnt\" or is not a jewel field";
    }
    return "unknown design error";
}

DesignFormResult readUploadedDesign(const FormReader& form) {
    DesignFormResult result;
    // On failure the design keeps whatever was read so far, so callers must look at error before
    // using it.
    auto fail = [&](DesignFormError error, std::string_view field) {
        result.error = error;
        result.field = std::string(field);
        return result;
    };
    const FormSchema& schema = uploadFormSchema();
    // Read against the schema, every field is in its slot already; otherwise
    // each is looked up by name.
    const bool slotted = form.schema() == &schema;
    // A null pointer means the field is absent. A field that is present but empty is found, then
    // fails as NotInteger.
    auto readInt = [&](size_t slot, int32_t* out) {
        const std::string_view* text = slotted ? form.slot(slot) : form.find(schema.name(slot));
        if (!text) return DesignFormError::MissingField;
        auto value = parseInt32(*text);
        if (!value) return DesignFormError::NotInteger;
        *out = *value;
        return DesignFormError::None;
    };

    saveItemInfo& design = result.design;
    auto record = recordFields();
    for (size_t f = 0; f < record.size(); ++f) {
        if (auto e = readInt(f, &(design.*record[f].member)); e != DesignFormError::None) {
            return fail(e, record[f].name);
        }
    }
    int32_t count = 0;
    if (auto e = readInt(kJitemCntSlot, &count); e != DesignFormError::None) return fail(e, protocol::kJitemCnt);
    // Must come before the loops below, which use count to index the jewel array and to work out
    // slots.
    if (count < 0 || count > kRecordJewelCount) return fail(DesignFormError::JewelCountOutOfRange, protocol::kJitemCnt);
    design.jitemCnt = count;

    auto jewels = std::make_shared<JewelArray>();
    auto fields = jewelFields();
    for (int j = 0; j < count; ++j) {
        for (size_t f = 0; f < fields.size(); ++f) {
            size_t slot = jewelSlot(f, j);
            if (auto e = readInt(slot, &((*jewels)[size_t(j)].*fields[f].member)); e != DesignFormError::None) {
                return fail(e, schema.name(slot));
            }
        }
    }
    // Every name in the jewels' space must be one "jitemCnt" implies: a
    // jewel past it, one numbered 60 or more, or a field no jewel has would
    // otherwise be dropped without a word.
    const size_t firstUnsent = jewelSlot(0, count);
    // After a parse against this schema, others() holds just the names without a slot, so any "jw"
    // name here is refused. After a parse without a schema it holds every field, and the slot
    // number decides.
    for (uint32_t k : form.others()) {
        std::string_view name = form.fields()[k].name;
        if (!name.starts_with("jw")) continue;
        auto slot = schema.slotOf(name);
        if (!slot || *slot < kFirstJewelSlot || *slot >= firstUnsent) {
            return fail(DesignFormError::UnexpectedJewelField, name);
        }
    }
    // Known jewel names past the count went into slots and are not in others(), so a slotted form
    // needs this second pass.
    if (slotted) {
        for (size_t slot = firstUnsent; slot < schema.size(); ++slot) {
            if (form.slot(slot)) return fail(DesignFormError::UnexpectedJewelField, schema.name(slot));
        }
    }
    design.structJewelArr = std::move(jewels);
    return result;
}

// Each design has 5 + 284 + 720 = 1009 keys, 4036 strings for the four. Building them once means
// that reading a listing puts no key text together.
ListingKeys::ListingKeys() {
    auto fields = recordFields();
    auto jewel = jewelFields();
    for (size_t i = 0; i < kDesigns; ++i) {
        std::string n = std::to_string(i);
        m_infoNo[i] = std::string(protocol::kInfoNo) + n;
        m_goodCnt[i] = "goodCnt" + n;
        m_chkGood[i] = "chkGood" + n;
        m_dlcnt[i] = "dlcnt" + n;
        m_jitemCnt[i] = std::string(protocol::kJitemCnt) + n;
        for (size_t f = 0; f < fields.size(); ++f) m_fields[i][f] = std::string(fields[f].name) + n;
        for (size_t j = 0; j < size_t(kRecordJewelCount); ++j) {
            for (size_t f = 0; f < jewel.size(); ++f) {
                // The array is indexed by jewel and then field, while the key text has the field
                // before the jewel number. ListingKeys::jewel() takes its arguments in the order
                // of the text.
                m_jewels[i][j][f] = "jw" + n + std::string(jewel[f].name) + std::to_string(j);
            }
        }
    }
}

const ListingKeys& ListingKeys::get() {
    static const ListingKeys kKeys;
    return kKeys;
}

std::optional<saveItemInfo> readListedDesign(int i, const ListingLookup& lookup) {
    // The ListingKeys accessors index their arrays without a check, so i has to be tested before
    // the first key is asked for.
    if (i < 0 || i >= protocol::kPageItemMax) return std::nullopt;
    const ListingKeys& keys = ListingKeys::get();
    // Gives false both for a missing key and for a value beyond 32 bits, so 3000000000 is refused
    // rather than wrapped to a negative number.
    auto read32 = [&](std::string_view key, int32_t* out) {
        auto v = lookup(key);
        if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return false;
        *out = int32_t(*v);
        return true;
    };
    saveItemInfo design;
    auto infoNo = lookup(keys.infoNo(i));
    if (!infoNo) return std::nullopt;
    // This value is taken as the lookup gives it, without the 32-bit range test the other keys go
    // through.
    design.infoNo = *infoNo;
    auto fields = recordFields();
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!read32(keys.field(i, f), &(design.*fields[f].member))) return std::nullopt;
    }
    if (!read32(keys.goodCnt(i), &design.goodCnt) || !read32(keys.chkGood(i), &design.chkGood) ||
        !read32(keys.dlcnt(i), &design.dlcnt) || !read32(keys.jitemCnt(i), &design.jitemCnt)) {
        return std::nullopt;
    }
    // The count was read as any int32, so it is limited here before it drives the loop over the
    // jewel array.
    if (design.jitemCnt < 0 || design.jitemCnt > kRecordJewelCount) return std::nullopt;
    auto jewels = std::make_shared<JewelArray>();
    auto jewel = jewelFields();
    for (int j = 0; j < design.jitemCnt; ++j) {
        for (size_t f = 0; f < jewel.size(); ++f) {
            if (!read32(keys.jewel(i, f, j), &((*jewels)[size_t(j)].*jewel[f].member))) return std::nullopt;
        }
    }
    design.structJewelArr = std::move(jewels);
    return design;
}

} // namespace brastel
