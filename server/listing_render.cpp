#include "server/listing_render.h"

#include <algorithm>
#include <bit>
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

// Decimal digits without a branch on their number. std::to_chars loops once
// per pair of digits, and the values of real designs (mostly five or six
// digits, some fewer, a few more) make that loop's end a guess the processor
// keeps getting wrong. Here the eight low digits are worked out at once, one
// per byte of a 64-bit word, and the significant ones are stored with one
// 8-byte store. Hand-written because with the library's digits they are
// about half of a page's writing time (docs/measurements.md, "Without HTTP").
constexpr uint32_t kPowers[] = {0, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The number of decimal digits of `u`, 1..10.
int digitCount(uint32_t u) {
    const int bits = 32 - std::countl_zero(u | 1);
    const int guess = (bits * 1233) >> 12; // bits * log10(2): the count, or one more than it, less one
    return guess + 1 - (u < kPowers[guess] ? 1 : 0);
}

// The eight digits of u < 100,000,000 with leading zeros, as the bytes of a
// little-endian word (the first digit in the lowest byte): halves of four
// digits in its 32-bit lanes, pairs in 16-bit lanes, digits in bytes, each
// step a multiply by a reciprocal that is exact for these ranges.
inline __attribute__((always_inline)) uint64_t eightDigits(uint32_t u) {
    const uint64_t halves = uint64_t(u / 10000) | uint64_t(u % 10000) << 32;
    const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
    const uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
    const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
    return (tens | (pairs - tens * 10) << 8) + 0x3030303030303030ull;
}

// Writes `value` (a field's int32 or a design's number) and returns its end;
// the 8 bytes from the start may all be written.
inline __attribute__((always_inline)) char* putInt(char* out, int64_t value) {
    *out = '-';
    out += value < 0 ? 1 : 0;
    const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    // The word's bytes are in memory order only on a little-endian machine.
    if (std::endian::native != std::endian::little || magnitude >= 100000000) {
        return std::to_chars(out, out + 20, magnitude).ptr;
    }
    const auto u = uint32_t(magnitude);
    const int n = digitCount(u);
    const uint64_t digits = eightDigits(u) >> (8 * (8 - n));
    std::memcpy(out, &digits, 8);
    return out + n;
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

namespace {

// Copies key `k` of a position's key table to `at` and returns its end.
inline __attribute__((always_inline)) char* putKey(char* at, const char* text, const uint32_t* begin, size_t k,
                                                    size_t copy) {
    // A copy of fixed size compiles to a few moves; the padding and the
    // slack in maxDesignSize keep both ends inside their buffers.
    const size_t n = begin[k + 1] - begin[k];
    if (n <= copy) std::memcpy(at, text + begin[k], copy);
    else std::memcpy(at, text + begin[k], n);
    return at + n;
}

} // namespace

char* ListingRender::writeFragment(char* out, int i, int64_t infoNo, int32_t jitemCnt,
                                   std::span<const unsigned char> fields, std::span<const unsigned char> jewels) const {
    // The key table in locals: through the object it would be loaded again
    // after every byte written, as a char store may alias anything.
    const Keys& keys = m_keys[size_t(i)];
    const char* const text = keys.text.data();
    const uint32_t* const begin = keys.begin.data();
    out = putInt(putKey(out, text, begin, kInfoNoKey, kCopy), infoNo);
    const unsigned char* value = fields.data();
    for (size_t f = 0; f < kFields; ++f, value += 4) {
        out = putInt(putKey(out, text, begin, kFirstFieldKey + f, kCopy), storedInt(value));
    }
    out = putInt(putKey(out, text, begin, kJitemCntKey, kCopy), jitemCnt);
    value = jewels.data();
    const size_t jewelValues = size_t(jitemCnt) * kJewelFields;
    for (size_t k = 0; k < jewelValues; ++k, value += 4) {
        out = putInt(putKey(out, text, begin, kFirstJewelKey + k, kCopy), storedInt(value));
    }
    return out;
}

char* ListingRender::writeDesign(char* out, int i, const ListedDesign& design, std::span<const unsigned char> fields,
                                 std::span<const unsigned char> jewels) const {
    out = writeFragment(out, i, design.infoNo, design.jitemCnt, fields, jewels);
    const Keys& keys = m_keys[size_t(i)];
    const char* const text = keys.text.data();
    const uint32_t* const begin = keys.begin.data();
    out = putInt(putKey(out, text, begin, kGoodCntKey, kCopy), design.goodCnt);
    out = putInt(putKey(out, text, begin, kChkGoodKey, kCopy), design.liked ? 1 : 0);
    return putInt(putKey(out, text, begin, kDlcntKey, kCopy), design.dlcnt);
}

} // namespace brastel::server
