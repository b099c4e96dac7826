#include "storage/save_file_reader.h"

#include <simdjson.h>

#include <charconv>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "storage/save_file_check.h"
#include "storage/save_file_object_reader.h"
#include "storage/save_file_keys.h"

namespace brastel {
namespace {

namespace od = simdjson::ondemand;

using namespace save_file_keys;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

SaveFileContent failure(SaveFileError error, std::string key = {}) {
    SaveFileContent out;
    out.error = error;
    out.key = std::move(key);
    return out;
}

SaveFileError valueError(simdjson::error_code e) {
    switch (e) {
    case simdjson::INCORRECT_TYPE:
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
        return SaveFileError::NotInteger;
    default:
        return SaveFileError::NotJson;
    }
}

bool fitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// "si12" / "si12JW3": the key prefixes of a record and of one of its jewels.
struct KeyPrefix {
    char buf[24];
    size_t len = 0;
    std::string_view view() const { return {buf, len}; }
    void record(size_t i) {
        std::memcpy(buf, kRecordPrefix.data(), kRecordPrefix.size());
        len = size_t(std::to_chars(buf + kRecordPrefix.size(), buf + sizeof buf, i).ptr - buf);
    }
    KeyPrefix jewel(size_t j) const {
        KeyPrefix p = *this;
        std::memcpy(p.buf + len, kJewelPrefix.data(), kJewelPrefix.size());
        p.len = size_t(std::to_chars(p.buf + len + kJewelPrefix.size(), p.buf + sizeof p.buf, j).ptr - p.buf);
        return p;
    }
};

bool keyIs(const od::raw_json_string& raw, std::string_view prefix, std::string_view name) {
    // Our keys hold neither quotes nor backslashes and are far shorter than
    // the parser's 64 bytes of read-ahead after the text, so comparing
    // prefix.size() + name.size() bytes and then the quote stays in bounds
    // even where the key in the file is shorter.
    const char* r = raw.raw();
    // An empty prefix may have no data pointer at all, which memcmp must not see.
    return (prefix.empty() || std::memcmp(r, prefix.data(), prefix.size()) == 0) &&
           std::memcmp(r + prefix.size(), name.data(), name.size()) == 0 && r[prefix.size() + name.size()] == '"';
}

// The common case: keys exactly in the order the writer puts them. Returns
// nullopt on anything unusual (keys in another order, extra keys, a record
// beyond "saveCnt", any error); the keyed reader then decides.
class InOrderReader {
public:
    explicit InOrderReader(od::object& obj) : m_obj(obj) {}

    std::optional<SaveFileContent> read() {
        if (m_obj.begin().get(m_it) || m_obj.end().get(m_end)) return std::nullopt;
        SaveFileContent out;
        if (!take({}, kUnixtime, out.unixtime)) return std::nullopt;

        const auto fields = recordFields();
        const auto jewelFieldList = jewelFields();
        KeyPrefix prefix;
        for (size_t i = 0;; ++i) {
            if (!peek()) return std::nullopt;
            if (keyIs(m_field.key(), {}, kSaveCnt)) break;
            if (i >= size_t(kMaxStoredDesigns)) return std::nullopt;
            prefix.record(i);
            saveItemInfo rec;
            for (const RecordField& f : fields) {
                if (!take(prefix.view(), f.name, rec.*f.member)) return std::nullopt;
            }
            if (!take(prefix.view(), kJitemCnt, rec.jitemCnt)) return std::nullopt;
            if (rec.jitemCnt < 0 || rec.jitemCnt > kRecordJewelCount) return std::nullopt;
            if (rec.jitemCnt > 0) {
                auto jewels = std::make_shared<JewelArray>();
                for (int32_t j = 0; j < rec.jitemCnt; ++j) {
                    const KeyPrefix jp = prefix.jewel(size_t(j));
                    for (const JewelField& f : jewelFieldList) {
                        if (!take(jp.view(), f.name, (*jewels)[size_t(j)].*f.member)) return std::nullopt;
                    }
                }
                rec.structJewelArr = std::move(jewels);
            }
            out.records.push_back(std::move(rec));
        }
        int32_t saveCnt = 0;
        if (!take({}, kSaveCnt, saveCnt) || size_t(saveCnt) != out.records.size()) return std::nullopt;
        if (m_it != m_end) return std::nullopt; // anything after "saveCnt", or an error
        return out;
    }

private:
    // Makes the current entry's key readable in m_field (once per entry: the
    // parser moves on as it reads). False at the end or on an error.
    bool peek() {
        if (!m_pending) {
            if (!(m_it != m_end) || (*m_it).get(m_field)) return false;
            m_pending = true;
        }
        return true;
    }

    bool value(int32_t& out) {
        int64_t v = 0;
        if (m_field.value().get_int64().get(v) || !fitsInt32(v)) return false;
        out = int32_t(v);
        return true;
    }

    // Reads the current entry, which must carry the key prefix + name.
    bool take(std::string_view prefix, std::string_view name, int32_t& out) {
        if (!peek() || !keyIs(m_field.key(), prefix, name) || !value(out)) return false;
        m_pending = false;
        ++m_it;
        return true;
    }

    od::object& m_obj;
    od::object_iterator m_it, m_end;
    od::field m_field;
    bool m_pending = false;
};

// Any order: every entry into a map, then each expected key looked up by
// name. Slower, and only reached by files we did not write.
SaveFileContent readByKey(od::object& obj) {
    std::unordered_map<std::string, int32_t> values;
    for (auto entry : obj) {
        od::field f;
        if (std::move(entry).get(f)) return failure(SaveFileError::NotJson);
        std::string_view key;
        if (f.unescaped_key().get(key)) return failure(SaveFileError::NotJson);
        std::string name(key);
        int64_t v = 0;
        if (auto e = f.value().get_int64().get(v)) return failure(valueError(e), name);
        if (!fitsInt32(v)) return failure(SaveFileError::NotInteger, name);
        if (!values.emplace(name, int32_t(v)).second) return failure(SaveFileError::DuplicateKey, name);
    }

    std::string key;
    auto lookup = [&](std::string_view prefix, std::string_view name, int32_t& out) {
        key.assign(prefix);
        key.append(name);
        auto it = values.find(key);
        if (it == values.end()) return false;
        out = it->second;
        return true;
    };

    SaveFileContent out;
    int32_t saveCnt = 0;
    if (!lookup({}, kSaveCnt, saveCnt)) return failure(SaveFileError::MissingKey, std::string(kSaveCnt));
    if (saveCnt < 0 || saveCnt > kMaxStoredDesigns) return failure(SaveFileError::BadSaveCnt, std::string(kSaveCnt));
    if (!lookup({}, kUnixtime, out.unixtime)) return failure(SaveFileError::MissingKey, std::string(kUnixtime));

    KeyPrefix prefix;
    for (int32_t i = 0; i < saveCnt; ++i) {
        prefix.record(size_t(i));
        saveItemInfo rec;
        for (const RecordField& f : recordFields()) {
            if (!lookup(prefix.view(), f.name, rec.*f.member)) return failure(SaveFileError::MissingKey, key);
        }
        if (!lookup(prefix.view(), kJitemCnt, rec.jitemCnt)) return failure(SaveFileError::MissingKey, key);
        if (rec.jitemCnt < 0 || rec.jitemCnt > kRecordJewelCount) return failure(SaveFileError::BadJewelCount, key);
        if (rec.jitemCnt > 0) {
            auto jewels = std::make_shared<JewelArray>();
            for (int32_t j = 0; j < rec.jitemCnt; ++j) {
                const KeyPrefix jp = prefix.jewel(size_t(j));
                for (const JewelField& f : jewelFields()) {
                    if (!lookup(jp.view(), f.name, (*jewels)[size_t(j)].*f.member)) {
                        return failure(SaveFileError::MissingKey, key);
                    }
                }
            }
            rec.structJewelArr = std::move(jewels);
        }
        out.records.push_back(std::move(rec));
    }
    return out;
}

// Opens the document as an object and hands it to `read`; checks that
// nothing follows the object.
template <class Read>
SaveFileContent readDocument(od::parser& parser, simdjson::padded_string_view text, Read read) {
    od::document doc;
    if (parser.iterate(text).get(doc)) return failure(SaveFileError::NotJson);
    od::object obj;
    if (auto e = doc.get_object().get(obj)) {
        return failure(e == simdjson::INCORRECT_TYPE ? SaveFileError::NotObject : SaveFileError::NotJson);
    }
    SaveFileContent out = read(obj);
    if (!out.ok()) return out;
    // A location inside the text means something follows the object.
    const char* rest = nullptr;
    if (!doc.current_location().get(rest)) return failure(SaveFileError::NotJson);
    return out;
}

} // namespace

std::string_view to_string(SaveFileError error) {
    switch (error) {
    case SaveFileError::None: return "no error";
    case SaveFileError::CheckMismatch: return "the check file does not match the save file";
    case SaveFileError::Empty: return "the save file is empty";
    case SaveFileError::NotJson: return "the save file is not valid JSON";
    case SaveFileError::NotObject: return "the save file is not a JSON object";
    case SaveFileError::NotInteger: return "a value is not a 32-bit integer";
    case SaveFileError::DuplicateKey: return "a key appears twice";
    case SaveFileError::MissingKey: return "an expected key is missing";
    case SaveFileError::BadSaveCnt: return "the design count is out of range";
    case SaveFileError::BadJewelCount: return "a design's jewel count is out of range";
    }
    return "unknown error";
}

std::string SaveFileContent::describe() const {
    std::string s(to_string(error));
    if (!key.empty()) s += " (" + key + ")";
    return s;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

std::optional<SaveFileContent> readSaveFileObjectInOrder(od::object& obj) { return InOrderReader(obj).read(); }

SaveFileContent parseSaveFileText(std::string_view text, size_t readableAfter) {
    static_assert(kSaveFileReadAhead >= simdjson::SIMDJSON_PADDING);
    if (text.empty()) return failure(SaveFileError::Empty);
    // One parser per thread, kept between loads so its buffers are reused.
    thread_local od::parser parser;
    simdjson::padded_string copy;
    simdjson::padded_string_view padded(text, text.size() + readableAfter);
    if (readableAfter < simdjson::SIMDJSON_PADDING) {
        copy = simdjson::padded_string(text);
        padded = copy;
    }

    SaveFileContent out = readDocument(parser, padded, [](od::object& obj) {
        InOrderReader reader(obj);
        std::optional<SaveFileContent> fast = reader.read();
        return fast ? std::move(*fast) : failure(SaveFileError::NotJson);
    });
    if (out.ok()) return out;
    return readDocument(parser, padded, readByKey);
}

SaveFileContent parseSaveFileTextByKey(std::string_view text) {
    if (text.empty()) return failure(SaveFileError::Empty);
    thread_local od::parser parser;
    const simdjson::padded_string padded(text);
    return readDocument(parser, padded, readByKey);
}

SaveFileContent loadSaveFiles(std::string_view saveText, std::string_view checkText, std::string_view salt,
                              int32_t initDataTime, Hashing hashing, size_t readableAfter) {
    saveText = withoutByteOrderMark(saveText);
    checkText = withoutByteOrderMark(checkText);
    auto matches = [&](const std::string& expected) { return !checkText.empty() && checkText == expected; };

    if (hashing == Hashing::Alongside) {
        std::future<std::string> expected;
        try {
            expected = std::async(std::launch::async, [=] { return saveFileCheck(salt, initDataTime, saveText); });
        } catch (const std::system_error&) {
            hashing = Hashing::Inline; // no thread to spare: do it in turn
        }
        if (expected.valid()) {
            SaveFileContent content = parseSaveFileText(saveText, readableAfter);
            if (!matches(expected.get())) return failure(SaveFileError::CheckMismatch);
            return content;
        }
    }
    if (!matches(saveFileCheck(salt, initDataTime, saveText))) return failure(SaveFileError::CheckMismatch);
    return parseSaveFileText(saveText, readableAfter);
}

} // namespace brastel
