#include "server/design_blob.h"

namespace brastel::server {

namespace {

void putInt(std::vector<unsigned char>& out, int32_t value) {
    auto u = uint32_t(value);
    out.push_back(static_cast<unsigned char>(u));
    out.push_back(static_cast<unsigned char>(u >> 8));
    out.push_back(static_cast<unsigned char>(u >> 16));
    out.push_back(static_cast<unsigned char>(u >> 24));
}

} // namespace

std::vector<unsigned char> encodeFields(const saveItemInfo& design) {
    std::vector<unsigned char> out;
    out.reserve(size_t(kRecordFieldCount) * 4);
    for (const RecordField& f : recordFields()) putInt(out, design.*f.member);
    return out;
}

std::vector<unsigned char> encodeJewels(const saveItemInfo& design) {
    std::vector<unsigned char> out;
    auto jewels = design.jewels();
    out.reserve(jewels.size() * jewelFields().size() * 4);
    for (const saveJewelInfo& jewel : jewels) {
        for (const JewelField& f : jewelFields()) putInt(out, jewel.*f.member);
    }
    return out;
}

bool storedDesignFits(size_t fieldsSize, size_t jewelsSize, int32_t jitemCnt) {
    return fieldsSize == recordFields().size() * 4 && jitemCnt >= 0 && jitemCnt <= kRecordJewelCount &&
           jewelsSize == size_t(jitemCnt) * jewelFields().size() * 4;
}

bool decodeDesign(std::span<const unsigned char> fields, std::span<const unsigned char> jewels, int32_t jitemCnt,
                  saveItemInfo* design) {
    auto recordDesc = recordFields();
    auto jewelDesc = jewelFields();
    if (!storedDesignFits(fields.size(), jewels.size(), jitemCnt)) return false;
    const unsigned char* p = fields.data();
    for (const RecordField& f : recordDesc) {
        design->*f.member = storedInt(p);
        p += 4;
    }
    auto array = std::make_shared<JewelArray>();
    p = jewels.data();
    for (int j = 0; j < jitemCnt; ++j) {
        for (const JewelField& f : jewelDesc) {
            (*array)[size_t(j)].*f.member = storedInt(p);
            p += 4;
        }
    }
    design->jitemCnt = jitemCnt;
    design->structJewelArr = std::move(array);
    return true;
}

} // namespace brastel::server
