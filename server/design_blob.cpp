#include "server/design_blob.h"

namespace brastel::server {

namespace {

// Into a blob already sized: a push_back per byte was a tenth of an
// upload's own work.
unsigned char* putInt(unsigned char* out, int32_t value) {
    auto u = uint32_t(value);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
    out[2] = static_cast<unsigned char>(u >> 16);
    out[3] = static_cast<unsigned char>(u >> 24);
    return out + 4;
}

int32_t getInt(const unsigned char* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

std::vector<unsigned char> encodeFields(const saveItemInfo& design) {
    std::vector<unsigned char> out(size_t(kRecordFieldCount) * 4);
    unsigned char* p = out.data();
    for (const RecordField& f : recordFields()) p = putInt(p, design.*f.member);
    return out;
}

std::vector<unsigned char> encodeJewels(const saveItemInfo& design) {
    auto jewels = design.jewels();
    std::vector<unsigned char> out(jewels.size() * jewelFields().size() * 4);
    unsigned char* p = out.data();
    for (const saveJewelInfo& jewel : jewels) {
        for (const JewelField& f : jewelFields()) p = putInt(p, jewel.*f.member);
    }
    return out;
}

bool decodeDesign(std::span<const unsigned char> fields, std::span<const unsigned char> jewels, int32_t jitemCnt,
                  saveItemInfo* design) {
    auto recordDesc = recordFields();
    auto jewelDesc = jewelFields();
    if (fields.size() != recordDesc.size() * 4 || jitemCnt < 0 || jitemCnt > kRecordJewelCount ||
        jewels.size() != size_t(jitemCnt) * jewelDesc.size() * 4) {
        return false;
    }
    const unsigned char* p = fields.data();
    for (const RecordField& f : recordDesc) {
        design->*f.member = getInt(p);
        p += 4;
    }
    auto array = std::make_shared<JewelArray>();
    p = jewels.data();
    for (int j = 0; j < jitemCnt; ++j) {
        for (const JewelField& f : jewelDesc) {
            (*array)[size_t(j)].*f.member = getInt(p);
            p += 4;
        }
    }
    design->jitemCnt = jitemCnt;
    design->structJewelArr = std::move(array);
    return true;
}

} // namespace brastel::server
