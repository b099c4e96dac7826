// Fuzz target for the save-file loader: bytes in, the loader's verdict out,
// never a crash, a hang or a read past the input. Every accepted file must
// describe a store the app can hold (at most 90 designs of at most 60
// jewels, zero entries past each jewel count) and survive being written out
// and read back unchanged.
//
// Input layout: byte 0 chooses the mode, the rest is the file.
//   bit 0 set:   the check is computed for the text, so the parser is reached;
//   bit 0 clear: the next 32 bytes are the check file's text, the rest the
//                save file's (almost always rejected by the check);
//   bit 1 set:   the check is hashed alongside the parse (the store's path);
//   bit 2 set:   the text is parsed in place in a buffer with read-ahead room
//                (as the store reads its file), else from a copy.
// An accepted file must also be JSON to an independent parser and read the
// same by the loader's keyed (slow) reader.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "storage/save_file_check.h"
#include "storage/save_file_reader.h"
#include "storage/save_file_writer.h"

using namespace brastel;

namespace {

// Any 18 characters: the loader takes the salt as a parameter.
constexpr std::string_view kSalt = "fuzzSalt18charsAbc";
constexpr int32_t kInitTime = 1700000000;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "save loader invariant broken: %s\n", what);
    std::abort();
}

void checkAccepted(std::string_view text, const SaveFileContent& got) {
    // Only valid JSON is ever accepted, and the fast reader agrees with the
    // one that looks every key up.
    if (!nlohmann::json::accept(text)) fail("accepted text that is not JSON");
    const SaveFileContent byKey = parseSaveFileTextByKey(text);
    if (!byKey.ok() || byKey.records.size() != got.records.size() || byKey.unixtime != got.unixtime) {
        fail("the keyed reader disagrees");
    }
    for (size_t i = 0; i < got.records.size(); ++i) {
        if (!byKey.records[i].sameDesign(got.records[i])) fail("the keyed reader reads another design");
    }
    if (got.records.size() > size_t(kMaxStoredDesigns)) fail("more designs than the store holds");
    for (const saveItemInfo& rec : got.records) {
        if (rec.jitemCnt < 0 || rec.jitemCnt > kRecordJewelCount) fail("jewel count out of range");
        if (rec.goodCnt || rec.infoNo || rec.chkGood || rec.dlcnt) fail("sharing field set by the loader");
        for (size_t j = size_t(rec.jitemCnt); j < size_t(kRecordJewelCount); ++j) {
            if (!((*rec.structJewelArr)[j] == saveJewelInfo{})) fail("jewel entry past the count is not zero");
        }
    }
    // What loaded must be exactly what the writer would produce from it.
    const std::string again = writeSaveFileText(got.records, got.unixtime);
    const SaveFileContent back = parseSaveFileText(again);
    if (!back.ok() || back.records.size() != got.records.size() || back.unixtime != got.unixtime) {
        fail("rewritten store does not load");
    }
    for (size_t i = 0; i < got.records.size(); ++i) {
        if (!back.records[i].sameDesign(got.records[i])) fail("rewritten design differs");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const Hashing hashing = (mode & 2) ? Hashing::Alongside : Hashing::Inline;

    std::string check;
    std::string_view text = rest;
    if (mode & 1) {
        check = saveFileCheck(kSalt, kInitTime, withoutByteOrderMark(rest));
    } else {
        check = std::string(rest.substr(0, 32));
        text = rest.substr(std::min<size_t>(32, rest.size()));
    }
    std::string padded;
    size_t readableAfter = 0;
    if (mode & 4) {
        padded.assign(text.size() + kSaveFileReadAhead, '\0');
        padded.replace(0, text.size(), text);
        padded.resize(text.size());
        readableAfter = padded.capacity() - padded.size();
        text = padded;
    }
    const SaveFileContent got = loadSaveFiles(text, check, kSalt, kInitTime, hashing, readableAfter);
    if (!got.ok()) {
        if (!got.records.empty()) fail("rejected file left records behind");
        return 0;
    }
    checkAccepted(withoutByteOrderMark(text), got);
    return 0;
}
