#include "server/listing_render.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "server/design_blob.h"
#include "wire/design_form.h"
#include "wire/protocol.h"

namespace brastel::server {

namespace {

constexpr size_t kFields = size_t(kRecordFieldCount), kJewelFields = size_t(kJewelFieldCount);
// Key indexes within one position's keys.
constexpr size_t kInfoNoKey = 0, kFirstFieldKey = 1, kJitemCntKey = kFirstFieldKey + kFields,
                 kFirstJewelKey = kJitemCntKey + 1, kGoodCntKey = kFirstJewelKey + size_t(kRecordJewelCount) * kJewelFields,
                 kChkGoodKey = kGoodCntKey + 1, kDlcntKey = kChkGoodKey + 1, kKeyCount = kDlcntKey + 1;

char* putInt(char* out, int64_t value) {
    return std::to_chars(out, out + 20, value).ptr;
}

} // namespace

ListingRender::ListingRender() {
    const ListingKeys& names = ListingKeys::get();
    for (int i = 0; i < protocol::kPageItemMax; ++i) {
        Keys& keys = m_keys[size_t(i)];
        auto add = [&](std::string_view name) {
            keys.begin.push_back(uint32_t(keys.text.size()));
            keys.text.append(",\"").append(name).append("\":");
        };
        add(names.infoNo(i));
        for (size_t f = 0; f < kFields; ++f) add(names.field(i, f));
        add(names.jitemCnt(i));
        for (int j = 0; j < kRecordJewelCount; ++j) {
            for (size_t f = 0; f < kJewelFields; ++f) add(names.jewel(i, f, j));
        }
        add(names.goodCnt(i));
        add(names.chkGood(i));
        add(names.dlcnt(i));
        keys.begin.push_back(uint32_t(keys.text.size()));
        keys.text.append(kCopy, '\0');

        size_t fixed = keys.begin[kFirstJewelKey] - keys.begin[kInfoNoKey] + keys.begin[kKeyCount] - keys.begin[kGoodCntKey];
        m_fixedKeyBytes = std::max(m_fixedKeyBytes, fixed);
        for (int j = 0; j < kRecordJewelCount; ++j) {
            size_t first = kFirstJewelKey + size_t(j) * kJewelFields;
            m_jewelKeyBytes = std::max<size_t>(m_jewelKeyBytes, keys.begin[first + kJewelFields] - keys.begin[first]);
        }
    }
}

const ListingRender& ListingRender::get() {
    static const ListingRender kRender;
    return kRender;
}

size_t ListingRender::maxDesignSize(int32_t jitemCnt) const {
    const size_t jewels = size_t(std::clamp(jitemCnt, 0, kRecordJewelCount));
    const size_t members = kKeyCount - (size_t(kRecordJewelCount) - jewels) * kJewelFields;
    return m_fixedKeyBytes + jewels * m_jewelKeyBytes + members * kMaxDigits + kCopy;
}

char* ListingRender::put(char* out, const Keys& keys, size_t k) const {
    // A copy of fixed size compiles to a few moves; the padding and the
    // slack in maxDesignSize keep both ends inside their buffers.
    const size_t n = keys.length(k);
    if (n <= kCopy) std::memcpy(out, keys.text.data() + keys.begin[k], kCopy);
    else std::memcpy(out, keys.text.data() + keys.begin[k], n);
    return out + n;
}

char* ListingRender::writeDesign(char* out, int i, const ListedDesign& design, std::span<const unsigned char> fields,
                                 std::span<const unsigned char> jewels) const {
    const Keys& keys = m_keys[size_t(i)];
    out = putInt(put(out, keys, kInfoNoKey), design.infoNo);
    const unsigned char* value = fields.data();
    for (size_t f = 0; f < kFields; ++f, value += 4) out = putInt(put(out, keys, kFirstFieldKey + f), storedInt(value));
    out = putInt(put(out, keys, kJitemCntKey), design.jitemCnt);
    value = jewels.data();
    const size_t jewelValues = size_t(design.jitemCnt) * kJewelFields;
    for (size_t k = 0; k < jewelValues; ++k, value += 4) out = putInt(put(out, keys, kFirstJewelKey + k), storedInt(value));
    out = putInt(put(out, keys, kGoodCntKey), design.goodCnt);
    out = putInt(put(out, keys, kChkGoodKey), design.liked ? 1 : 0);
    return putInt(put(out, keys, kDlcntKey), design.dlcnt);
}

} // namespace brastel::server
