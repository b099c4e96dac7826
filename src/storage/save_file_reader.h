// Reads the save file and its check back into saved-design records. Works on
// bytes in memory, so the same code serves the store, the tests and the fuzz
// target. Anything but a well-formed store is rejected with a reason; nothing
// is partly loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/save_item_info.h"

namespace brastel {

enum class SaveFileError {
    None,
    CheckMismatch, // the check file is missing, empty or does not match the text
    Empty,         // the save file is empty
    NotJson,       // not valid JSON (truncated, random bytes, trailing text)
    NotObject,     // valid JSON, but not an object
    NotInteger,    // a value that is not an integer in the 32-bit range
    DuplicateKey,  // the same key twice
    MissingKey,    // an expected key is absent
    BadSaveCnt,    // "saveCnt" negative or above the store's limit of 90
    BadJewelCount, // a design's "jitemCnt" negative or above 60
};

std::string_view to_string(SaveFileError error);

struct SaveFileContent {
    SaveFileError error = SaveFileError::None;
    std::string key; // the key concerned, when the error names one
    int32_t unixtime = 0;
    std::vector<saveItemInfo> records;

    bool ok() const { return error == SaveFileError::None; }
    // "a design's jewel count is out of range (si3jitemCnt)", for the log.
    std::string describe() const;
};

// The most designs a store may hold; a larger "saveCnt" is damage.
inline constexpr int32_t kMaxStoredDesigns = 90;

// The most bytes a save file may hold. The largest store the writer can make
// (90 designs of 60 jewels, every value ten digits and a sign) is about
// 2.9 MB, a usual full one about 2.2 MB; over five times the largest leaves
// room for a format that grows, and a file past it is damage, not a store.
// Also bounds what is read of a set-aside file.
inline constexpr size_t kMaxSaveFileBytes = size_t(16) << 20;
// A check file holds 32 hex digits (and perhaps a byte-order mark); a page
// is far more than any check.
inline constexpr size_t kMaxCheckFileBytes = 4096;

// The text after a leading UTF-8 byte-order mark, if there is one.
std::string_view withoutByteOrderMark(std::string_view text);

// Parses the save file's JSON text (already without a byte-order mark).
// Records get every field, their jewels and zero sharing fields.
// `readableAfter`: how many bytes after the text may be read; with
// kSaveFileReadAhead or more the text is parsed in place, else copied first.
inline constexpr size_t kSaveFileReadAhead = 64;
SaveFileContent parseSaveFileText(std::string_view text, size_t readableAfter = 0);

// Where loadSaveFiles computes the check: on the calling thread before
// parsing, or on a helper thread while the text is parsed (the two take about
// as long each for a full store). The result is the same.
enum class Hashing { Inline, Alongside };

// The same result found by looking every key up in a map of the whole
// object, the slow way the in-order fast path must agree with. For
// cross-checks in tests and the fuzz target.
SaveFileContent parseSaveFileTextByKey(std::string_view text);

// The whole load of one pair of files: drops a leading byte-order mark from
// both texts, compares the check (exact, lowercase) over salt + first-start
// time + save text, and parses. On any error the records are empty; a check
// that does not match wins over any parse error.
SaveFileContent loadSaveFiles(std::string_view saveText, std::string_view checkText, std::string_view salt,
                              int32_t initDataTime, Hashing hashing = Hashing::Inline, size_t readableAfter = 0);

} // namespace brastel
