/*
 * Converts a design to and from the two byte blobs it is stored as. Encoding and decoding walk the
 * same field tables in the same order, with no names or tags in the bytes, so reordering a table
 * changes what stored blobs mean. The size check ties both blobs to the jewel count before
 * decoding reads them.
 */
#include "server/design_blob.h"

namespace brastel::server {

namespace {

// Into a blob already sized: a push_back per byte was a tenth of an
// upload's own work.
unsigned char* putInt(unsigned char* out, int32_t value) {
    // Shifting the unsigned form keeps negative values exact: -2 becomes FE FF FF FF.
    auto u = uint32_t(value);
    out[0] = static_cast<unsigned char>(u);
    out[1] = static_cast<unsigned char>(u >> 8);
    out[2] = static_cast<unsigned char>(u >> 16);
    out[3] = static_cast<unsigned char>(u >> 24);
    return out + 4;
}

} // namespace

std::vector<unsigned char> encodeFields(const saveItemInfo& design) {
    // The size comes from kRecordFieldCount but the loop follows recordFields(); the two must
    // agree, or putInt writes past the end.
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

bool storedDesignFits(size_t fieldsSize, size_t jewelsSize, int32_t jitemCnt) {
    // The range test precedes the cast, since a negative count would turn into a huge size_t.
    return fieldsSize == recordFields().size() * 4 && jitemCnt >= 0 && jitemCnt <= kRecordJewelCount &&
           jewelsSize == size_t(jitemCnt) * jewelFields().size() * 4;
}

bool decodeDesign(std::span<const unsigned char> fields, std::span<const unsigned char> jewels, int32_t jitemCnt,
                  saveItemInfo* design) {
    auto recordDesc = recordFields();
    auto jewelDesc = jewelFields();
    // Checked before anything is written, so a refused design stays untouched.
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
