/*
 * Turns a list of designs into one line of JSON by copying ready-made key pieces and digits
 * straight into a buffer. The key tails are built once, on first use, and their summed sizes give
 * an upper bound for the text. The buffer is grown to that bound before the first byte is written,
 * because the copying helpers do no bounds checks of their own. The overload that returns a string
 * runs the other one on its own string and then trims it.
 */
#include "storage/save_file_writer.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "storage/save_file_keys.h"

namespace brastel {
namespace {

using namespace save_file_keys;

// Each field name followed by the closing quote and the colon, so that a key
// is two copies: the record's prefix (,"si12 or ,"si12JW3) and this tail.
struct Tails {
    std::vector<std::string> record; // the 284 record fields
    std::string jitemCnt;
    std::vector<std::string> jewel; // the twelve jewel fields in file order
    size_t recordBytes = 0;         // sum of the record tails
    size_t jewelBytes = 0;          // sum of the jewel tails
};

const Tails& tails() {
    static const Tails kTails = [] {
        Tails t;
        for (const RecordField& f : recordFields()) {
            t.record.push_back(std::string(f.name) + "\":");
            t.recordBytes += t.record.back().size();
        }
        t.jitemCnt = std::string(kJitemCnt) + "\":";
        for (const JewelField& f : jewelFields()) {
            t.jewel.push_back(std::string(f.name) + "\":");
            t.jewelBytes += t.jewel.back().size();
        }
        return t;
    }();
    return kTails;
}

constexpr size_t kMaxInt32Chars = 11; // "-2147483648"

// The caller must have made room for s. Returning the position after the copy lets calls nest, the
// innermost being written first.
inline char* put(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

// Eleven characters hold every int32, so to_chars cannot run out of room here and its error code
// is not looked at.
inline char* putInt(char* out, int32_t v) { return std::to_chars(out, out + kMaxInt32Chars, v).ptr; }

} // namespace

std::string writeSaveFileText(std::span<const saveItemInfo> records, int32_t unixtime) {
    std::string text;
    // The inner call leaves text at the size of the bound. Only the length of its view is used,
    // and the resize then cuts off the unused rest.
    text.resize(writeSaveFileText(records, unixtime, text).size());
    return text;
}

std::string_view writeSaveFileText(std::span<const saveItemInfo> records, int32_t unixtime, std::string& buffer) {
    const Tails& t = tails();
    constexpr size_t kMaxPrefix = 24; // ,"si<int>JW<int>
    const size_t perKey = kMaxPrefix + kMaxInt32Chars;

    // The 64 covers what is written once: both braces and the "unixtime" and "saveCnt" keys with
    // their values, 46 characters at most.
    size_t bound = 64;
    for (const saveItemInfo& rec : records) {
        bound += t.recordBytes + t.record.size() * perKey + t.jitemCnt.size() + perKey;
        bound += rec.jewels().size() * (t.jewelBytes + t.jewel.size() * perKey);
    }
    // The buffer only grows, so bytes of an earlier, longer text may remain behind the new one.
    // The returned view marks where the text ends.
    if (buffer.size() < bound) buffer.resize(bound);
    char* const start = buffer.data();
    char* out = start;

    out = put(put(put(out, "{\""), kUnixtime), "\":");
    out = putInt(out, unixtime);

    const auto fields = recordFields();
    const auto jewelFieldList = jewelFields();
    char prefix[kMaxPrefix];
    for (size_t i = 0; i < records.size(); ++i) {
        const saveItemInfo& rec = records[i];
        char* p = put(put(prefix, ",\""), kRecordPrefix);
        p = std::to_chars(p, prefix + kMaxPrefix, i).ptr;
        const std::string_view recordPrefix(prefix, size_t(p - prefix));

        for (size_t f = 0; f < fields.size(); ++f) {
            out = put(out, recordPrefix);
            out = put(out, t.record[f]);
            out = putInt(out, rec.*fields[f].member);
        }
        const auto jewels = rec.jewels();
        out = put(out, recordPrefix);
        out = put(out, t.jitemCnt);
        out = putInt(out, int32_t(jewels.size()));

        for (size_t j = 0; j < jewels.size(); ++j) {
            // Starts again at p, the end of the record's part, so each jewel overwrites the one
            // before it and recordPrefix, which views the same array, stays intact.
            char* q = put(p, kJewelPrefix);
            q = std::to_chars(q, prefix + kMaxPrefix, j).ptr;
            const std::string_view jewelPrefix(prefix, size_t(q - prefix));
            for (size_t f = 0; f < jewelFieldList.size(); ++f) {
                out = put(out, jewelPrefix);
                out = put(out, t.jewel[f]);
                out = putInt(out, jewels[j].*jewelFieldList[f].member);
            }
        }
    }
    out = put(put(put(out, ",\""), kSaveCnt), "\":");
    out = putInt(out, int32_t(records.size()));
    out = put(out, "}");
    return std::string_view(start, size_t(out - start));
}

} // namespace brastel
