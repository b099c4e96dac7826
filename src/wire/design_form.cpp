#include "wire/design_form.h"

#include <limits>
#include <unordered_map>

#include "wire/protocol.h"

namespace brastel {

namespace {

struct UploadJewelKeys {
    std::array<std::array<std::string, kRecordJewelCount>, kJewelFieldCount> keys;
    // Reverse map for spotting jewel fields past "jitemCnt": key -> jewel index.
    std::unordered_map<std::string_view, int> indexOf;

    UploadJewelKeys() {
        auto fields = jewelFields();
        for (size_t f = 0; f < size_t(kJewelFieldCount); ++f) {
            for (int j = 0; j < kRecordJewelCount; ++j) {
                std::string& key = keys[f][size_t(j)];
                key = "jw" + std::string(fields[f].name) + std::to_string(j);
                indexOf.emplace(key, j);
            }
        }
    }
};

const UploadJewelKeys& uploadKeys() {
    static const UploadJewelKeys kKeys;
    return kKeys;
}

} // namespace

std::string_view uploadJewelKey(size_t field, int j) { return uploadKeys().keys[field][size_t(j)]; }

void appendUploadFields(Form& form, const saveItemInfo& design) {
    for (const RecordField& f : recordFields()) {
        form.push_back({std::string(f.name), std::to_string(design.*f.member)});
    }
    auto jewels = design.jewels();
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
    auto fail = [&](DesignFormError error, std::string_view field) {
        result.error = error;
        result.field = std::string(field);
        return result;
    };
    auto readInt = [&](std::string_view name, int32_t* out) {
        const std::string* text = form.find(name);
        if (!text) return DesignFormError::MissingField;
        auto value = parseInt32(*text);
        if (!value) return DesignFormError::NotInteger;
        *out = *value;
        return DesignFormError::None;
    };

    saveItemInfo& design = result.design;
    for (const RecordField& f : recordFields()) {
        if (auto e = readInt(f.name, &(design.*f.member)); e != DesignFormError::None) return fail(e, f.name);
    }
    int32_t count = 0;
    if (auto e = readInt(protocol::kJitemCnt, &count); e != DesignFormError::None) return fail(e, protocol::kJitemCnt);
    if (count < 0 || count > kRecordJewelCount) return fail(DesignFormError::JewelCountOutOfRange, protocol::kJitemCnt);
    design.jitemCnt = count;

    auto jewels = std::make_shared<JewelArray>();
    auto fields = jewelFields();
    for (int j = 0; j < count; ++j) {
        for (size_t f = 0; f < fields.size(); ++f) {
            std::string_view key = uploadJewelKey(f, j);
            if (auto e = readInt(key, &((*jewels)[size_t(j)].*fields[f].member)); e != DesignFormError::None) {
                return fail(e, key);
            }
        }
    }
    const auto& indexOf = uploadKeys().indexOf;
    // Every name in the jewels' space must be one "jitemCnt" implies: a
    // jewel past it, one numbered 60 or more, or a field no jewel has would
    // otherwise be dropped without a word.
    for (const FormField& field : form.fields()) {
        if (field.name.compare(0, 2, "jw") != 0) continue;
        auto it = indexOf.find(field.name);
        if (it == indexOf.end() || it->second >= count) return fail(DesignFormError::UnexpectedJewelField, field.name);
    }
    design.structJewelArr = std::move(jewels);
    return result;
}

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
    if (i < 0 || i >= protocol::kPageItemMax) return std::nullopt;
    const ListingKeys& keys = ListingKeys::get();
    auto read32 = [&](std::string_view key, int32_t* out) {
        auto v = lookup(key);
        if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) return false;
        *out = int32_t(*v);
        return true;
    };
    saveItemInfo design;
    auto infoNo = lookup(keys.infoNo(i));
    if (!infoNo) return std::nullopt;
    design.infoNo = *infoNo;
    auto fields = recordFields();
    for (size_t f = 0; f < fields.size(); ++f) {
        if (!read32(keys.field(i, f), &(design.*fields[f].member))) return std::nullopt;
    }
    if (!read32(keys.goodCnt(i), &design.goodCnt) || !read32(keys.chkGood(i), &design.chkGood) ||
        !read32(keys.dlcnt(i), &design.dlcnt) || !read32(keys.jitemCnt(i), &design.jitemCnt)) {
        return std::nullopt;
    }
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
