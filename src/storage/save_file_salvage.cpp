// A damaged file is, in general, no longer JSON, so no JSON parser reads it;
// this scanner picks out every `"key":integer` pair that survived instead and
// rebuilds the designs from the keys (the save file's keys name their design
// and jewel, so each pair stands on its own).
#include "storage/save_file_salvage.h"

#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

#include "storage/save_file_keys.h"
#include "storage/save_file_reader.h"

namespace brastel {
namespace {

using namespace save_file_keys;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Every `"key":integer` whose value ends in ',' or '}' (a value cut short by
// truncation is left out). The first occurrence of a key wins.
std::unordered_map<std::string, int32_t> scanPairs(std::string_view text) {
    std::unordered_map<std::string, int32_t> pairs;
    size_t pos = 0;
    while ((pos = text.find('"', pos)) != std::string_view::npos) {
        const size_t keyStart = pos + 1;
        const size_t keyEnd = text.find('"', keyStart);
        if (keyEnd == std::string_view::npos) break;
        pos = keyEnd + 1;
        size_t p = keyEnd + 1;
        while (p < text.size() && isSpace(text[p])) ++p;
        if (p >= text.size() || text[p] != ':') continue;
        ++p;
        while (p < text.size() && isSpace(text[p])) ++p;
        int64_t value = 0;
        auto [end, ec] = std::from_chars(text.data() + p, text.data() + text.size(), value);
        if (ec != std::errc() || value < std::numeric_limits<int32_t>::min() ||
            value > std::numeric_limits<int32_t>::max()) {
            continue;
        }
        const char* q = end;
        while (q < text.data() + text.size() && isSpace(*q)) ++q;
        if (q >= text.data() + text.size() || (*q != ',' && *q != '}')) continue;
        pairs.emplace(std::string(text.substr(keyStart, keyEnd - keyStart)), int32_t(value));
        pos = size_t(q - text.data());
    }
    return pairs;
}

} // namespace

SalvagedDesigns salvageSaveFileText(std::string_view text) {
    const auto pairs = scanPairs(text);
    std::string key;
    auto lookup = [&](const std::string& prefix, std::string_view name, int32_t& out) {
        key = prefix;
        key.append(name);
        auto it = pairs.find(key);
        if (it == pairs.end()) return false;
        out = it->second;
        return true;
    };

    SalvagedDesigns out;
    int32_t saveCnt = -1;
    if (!lookup({}, kSaveCnt, saveCnt) || saveCnt < 0 || saveCnt > kMaxStoredDesigns) saveCnt = -1;
    bool whole = saveCnt >= 0;
    // Without a design count, designs are looked for up to the store's limit.
    const int32_t last = saveCnt >= 0 ? saveCnt : kMaxStoredDesigns;
    for (int32_t i = 0; i < last; ++i) {
        const std::string prefix = std::string(kRecordPrefix) + std::to_string(i);
        saveItemInfo rec;
        bool fields = true;
        for (const RecordField& f : recordFields()) fields = lookup(prefix, f.name, rec.*f.member) && fields;
        if (!fields) {
            whole = false;
            continue;
        }
        int32_t count = -1;
        const bool counted = lookup(prefix, kJitemCnt, count) && count >= 0 && count <= kRecordJewelCount;
        if (!counted) {
            whole = false;
            count = kRecordJewelCount; // take whatever jewels are there
        }
        auto jewels = std::make_shared<JewelArray>();
        int32_t read = 0;
        for (; read < count; ++read) {
            const std::string jewelPrefix = prefix + std::string(kJewelPrefix) + std::to_string(read);
            bool complete = true;
            for (const JewelField& f : jewelFields()) {
                complete = lookup(jewelPrefix, f.name, (*jewels)[size_t(read)].*f.member) && complete;
            }
            if (!complete) {
                (*jewels)[size_t(read)] = saveJewelInfo{};
                break;
            }
        }
        if (counted && read < count) whole = false;
        rec.jitemCnt = read;
        if (read > 0) rec.structJewelArr = std::move(jewels);
        out.designs.push_back(std::move(rec));
    }
    out.whole = whole;
    return out;
}

} // namespace brastel
