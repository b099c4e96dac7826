// Writes the fuzz target's seed corpus: well-formed stores of several shapes
// (mode byte 1: the check is computed by the target) and a few near misses.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/save_file_check.h"
#include "storage/save_file_writer.h"

using namespace brastel;

namespace {

// Builds reproducible stores, serialises each with the app's writer and saves it as one corpus
// file whose first byte is the target's mode. Every design is derived from a small seed, so a
// rerun with the same code writes the same files. main puts each shape through several modes and
// also saves a cut copy of it, then adds three hand-written texts.
saveItemInfo design(int seed, int jewels) {
    saveItemInfo rec;
    // A Lehmer generator in 64 bits, so the product cannot overflow.
    int64_t v = seed;
    auto next = [&v] { return int32_t(v = v * 48271 % 2147483647); };
    // Seed 17 first gives 17 * 48271 = 820607, stored as 820607 - 1000000 = -179393, so negative
    // values are covered too.
    for (const RecordField& f : recordFields()) rec.*f.member = next() % 2000000 - 1000000;
    auto arr = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        for (const JewelField& f : jewelFields()) (*arr)[size_t(j)].*f.member = next() % 100000;
    }
    rec.jitemCnt = jewels;
    rec.structJewelArr = arr;
    return rec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    int n = 0;
    auto put = [&](char mode, const std::string& text) {
        std::ofstream(dir / ("seed-" + std::to_string(n++)), std::ios::binary) << mode << text;
    };
    struct Shape {
        int designs, jewels;
    } shapes[] = {{0, 0}, {1, 0}, {1, 1}, {2, 3}, {1, 60}, {3, 2}};
    for (const Shape& s : shapes) {
        std::vector<saveItemInfo> recs;
        for (int i = 0; i < s.designs; ++i) recs.push_back(design(17 + i, s.jewels));
        const std::string text = writeSaveFileText(recs, 1700000000);
        put('\x01', text);
        // The target strips the mark before it hashes, so this seed still passes the check.
        put('\x03', "\xEF\xBB\xBF" + text);
        put('\x07', text);
        // With bit 0 clear the target takes the first 32 bytes as the check, so the salt and time
        // here must equal its own constants.
        put('\x00', saveFileCheck("fuzzSalt18charsAbc", 1700000000, text) + text);
        if (!text.empty()) put('\x01', text.substr(0, text.size() * 2 / 3));
    }
    put('\x01', R"({"saveCnt":1,"unixtime":5,"si0JW0itemID":1})");
    put('\x01', R"({"unixtime":1,"saveCnt":-1})");
    put('\x01', R"([{"unixtime":1}])");
    return 0;
}
