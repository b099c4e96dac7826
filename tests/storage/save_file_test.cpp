// The save file's text and its reader, in memory: exact layout, round trips
// and every kind of bad input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/md5.h"
#include "storage/save_file_check.h"
#include "storage/save_file_reader.h"
#include "storage/save_file_writer.h"

using namespace brastel;

namespace {

// The checks the tests expect and the ones they pass to the loader are built from these same two
// values, so a mismatch comes from the case under test and not from the setup.
constexpr std::string_view kSalt = "bR4st3lSav3Hash18c";
constexpr int32_t kInitTime = 1699990000;

// A record whose every field holds a different value, with `jewels` jewels.
saveItemInfo distinctRecord(int32_t seed, int jewels) {
    // Numbers run on from the seed through the record fields and then the jewels, so two fields
    // swapped by the writer or the reader change a value and show up. `jewels` must not exceed the
    // entries of a JewelArray, as the loop does not check it.
    saveItemInfo rec;
    int32_t v = seed;
    for (const RecordField& f : recordFields()) rec.*f.member = v++;
    auto arr = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        for (const JewelField& f : jewelFields()) (*arr)[size_t(j)].*f.member = v++;
    }
    rec.jitemCnt = jewels;
    rec.structJewelArr = arr;
    return rec;
}

// The text of a store with `count` designs of `jewels` jewels each.
std::string storeText(int count, int jewels, int32_t unixtime = 1700000000) {
    std::vector<saveItemInfo> recs;
    // Seeds 1000 apart keep small designs distinct: one with 2 jewels uses 284 + 2 * 12 = 308
    // numbers. With 60 jewels it is 284 + 720 = 1004, so neighbouring designs of that size would
    // share four values.
    for (int i = 0; i < count; ++i) recs.push_back(distinctRecord(1000 * i, jewels));
    return writeSaveFileText(recs, unixtime);
}

void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
    size_t at = text.find(from);
    // A fatal assertion needs a function returning void and leaves just this helper. The calling
    // test goes on with the text unedited, though it is already marked as failed.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

} // namespace

// The whole text is compared, not its parsed meaning, because the check is a hash over the exact
// bytes: one added space would give a different check.
TEST(SaveFileText, EmptyStoreIsTheFirstStartFile) {
    EXPECT_EQ(writeSaveFileText({}, 1700000000), R"({"unixtime":1700000000,"saveCnt":0})");
    EXPECT_EQ(writeSaveFileText({}, -5), R"({"unixtime":-5,"saveCnt":0})");
}

TEST(SaveFileText, KeysInFileOrder) {
    // With seed 0 each field's value is its place in the field list, so the numbers expected
    // below, 2 for the third field and 283 for the last, also pin the order and the number of
    // fields.
    saveItemInfo rec = distinctRecord(0, 1);
    rec.bodyColor_r = 100000;
    rec.bodyColor_g = 80000;
    const std::string text = writeSaveFileText(std::vector{rec}, 1700000000);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the result is 0 or npos.
    EXPECT_EQ(text.rfind(R"({"unixtime":1700000000,"si0bodyColor_r":100000,"si0bodyColor_g":80000,"si0bodyColor_b":2,)", 0), 0u)
        << text.substr(0, 120);
    // The last record field, then the jewel count, then the jewel with its
    // rotation before its position, then the design count.
    const size_t last = text.find(R"("si0bringRScaleW":283,"si0jitemCnt":1,"si0JW0itemID":)");
    EXPECT_NE(last, std::string::npos);
    const size_t rotate = text.find("\"si0JW0rotate\"");
    const size_t posX = text.find("\"si0JW0posX\"");
    EXPECT_LT(rotate, posX);
    EXPECT_NE(text.find(R"(,"si0JW0itemColor2_b":)"), std::string::npos);
    // The tail is 13 characters long with a one-digit count. Its leading comma shows that the
    // count follows other keys.
    EXPECT_EQ(text.substr(text.size() - 13), R"(,"saveCnt":1})");
    // Sharing fields never reach the file.
    for (const char* absent : {"goodCnt", "infoNo", "chkGood", "dlcnt"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
}

TEST(SaveFileText, OnlyJewelsInUseAreWritten) {
    struct Case {
        int jewels;
        // Each jewel has 12 keys, so 60 jewels give 720.
        size_t jwKeys;
    } cases[] = {{0, 0}, {1, 12}, {60, 720}};
    for (const Case& c : cases) {
        const std::string text = storeText(1, c.jewels);
        size_t keys = 0;
        // Every jewel key holds "JW" once, and the case without jewels shows that no other key
        // does, so counting the matches counts the jewel keys.
        for (size_t at = text.find("JW"); at != std::string::npos; at = text.find("JW", at + 1)) ++keys;
        EXPECT_EQ(keys, c.jwKeys) << "jewels: " << c.jewels;
        // The closing comma keeps a count of 1 from matching a longer number such as 10. The count
        // is written even when it is 0.
        EXPECT_NE(text.find("\"si0jitemCnt\":" + std::to_string(c.jewels) + ","), std::string::npos);
    }
}

TEST(SaveFileText, JewelCountWrittenIsTheCountHeld) {
    // A record can only hold 60 jewels; a larger or negative count in memory
    // must not make a file that claims jewels it does not contain.
    struct Case {
        int32_t jitemCnt;
        int32_t written;
    } cases[] = {{-3, 0}, {61, 60}, {1000, 60}};
    for (const Case& c : cases) {
        // All 60 entries are filled, so a count of 61 or 1000 has real jewels to fall back on,
        // while -3 must drop them all.
        saveItemInfo rec = distinctRecord(0, 60);
        rec.jitemCnt = c.jitemCnt;
        SaveFileContent back = parseSaveFileText(writeSaveFileText(std::vector{rec}, 0));
        // This has to stop the test: a failed parse returns no records, and the next line reads
        // the first one.
        ASSERT_TRUE(back.ok()) << c.jitemCnt << ": " << back.describe();
        EXPECT_EQ(back.records[0].jitemCnt, c.written) << c.jitemCnt;
    }
}

TEST(SaveFileText, FullStoreRoundTripsEveryValue) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::vector<saveItemInfo> recs;
    // 90 designs is the most a file may hold; the reader turns down a "saveCnt" of 91.
    for (int i = 0; i < 90; ++i) {
        saveItemInfo rec;
        for (const RecordField& f : recordFields()) rec.*f.member = any(rng);
        auto arr = std::make_shared<JewelArray>();
        // 7 and 61 share no factor, so any 61 designs in a row take every count from 0 to 60 once.
        // Design 0 has none and design 26 has 182 % 61 = 60.
        const int jewels = (i * 7) % 61;
        for (int j = 0; j < jewels; ++j) {
            for (const JewelField& f : jewelFields()) (*arr)[size_t(j)].*f.member = any(rng);
        }
        rec.jitemCnt = jewels;
        rec.structJewelArr = arr;
        recs.push_back(rec);
    }
    // Random draws would hardly ever hit the two ends of the range, so they are set by hand.
    recs[0].bodyColor_r = INT32_MIN;
    recs[0].bodyColor_g = INT32_MAX;
    const std::string text = writeSaveFileText(recs, 1700000000);
    SaveFileContent back = parseSaveFileText(text);
    ASSERT_TRUE(back.ok()) << back.describe();
    EXPECT_EQ(back.unixtime, 1700000000);
    // The in-order fast path and the keyed reader read the same store.
    SaveFileContent byKey = parseSaveFileTextByKey(text);
    ASSERT_TRUE(byKey.ok()) << byKey.describe();
    ASSERT_EQ(byKey.records.size(), recs.size());
    for (size_t i = 0; i < recs.size(); ++i) EXPECT_TRUE(byKey.records[i].sameDesign(recs[i])) << "design " << i;
    ASSERT_EQ(back.records.size(), recs.size());
    for (size_t i = 0; i < recs.size(); ++i) {
        EXPECT_TRUE(back.records[i].sameDesign(recs[i])) << "design " << i;
        // Entries past the jewel count are zero.
        for (size_t j = size_t(recs[i].jitemCnt); j < size_t(kRecordJewelCount); ++j) {
            EXPECT_EQ((*back.records[i].structJewelArr)[j], saveJewelInfo{}) << i << "/" << j;
        }
        // The sharing fields are not in the file, so a loaded record must hold zeros here and not
        // leftovers.
        EXPECT_EQ(back.records[i].goodCnt, 0);
        EXPECT_EQ(back.records[i].infoNo, 0);
        EXPECT_EQ(back.records[i].chkGood, 0);
        EXPECT_EQ(back.records[i].dlcnt, 0);
    }
}

TEST(SaveFileCheck, IsMd5OfSaltTimeAndText) {
    const std::string text = R"({"unixtime":1700000000,"saveCnt":0})";
    // The time goes in as plain decimal digits, with a minus sign if negative and nothing between
    // the three parts.
    EXPECT_EQ(saveFileCheck(kSalt, kInitTime, text), md5Hex(std::string(kSalt) + "1699990000" + text));
    EXPECT_EQ(saveFileCheck(kSalt, -1, text), md5Hex(std::string(kSalt) + "-1" + text));
}

// Files that a loader must accept although we never write them this way.
TEST(SaveFileReader, AcceptsOtherSpellingsOfAGoodStore) {
    const std::string canonical = storeText(2, 3);
    const SaveFileContent expected = parseSaveFileText(canonical);
    ASSERT_TRUE(expected.ok());

    std::string reordered = canonical;
    // "saveCnt" first instead of last.
    replaceFirst(reordered, R"(,"saveCnt":2})", "}");
    replaceFirst(reordered, "{", R"({"saveCnt":2,)");

    std::string spaced = canonical;
    replaceFirst(spaced, R"("si1bodyColor_r":)", "\n  \"si1bodyColor_r\" :  ");

    std::string extras = canonical;
    // Keys the loader does not ask for: a third design beyond "saveCnt" and a
    // jewel beyond its design's count.
    replaceFirst(extras, R"(,"saveCnt":2})", R"(,"si2bodyColor_r":5,"si0JW7itemID":9,"saveCnt":2})");

    std::string escaped = canonical;
    replaceFirst(escaped, R"("si0bodyColor_g")", R"("si0body\u0043olor_g")");

    struct Case {
        const char* what;
        std::string text;
    } cases[] = {{"saveCnt first", reordered}, {"white space", spaced}, {"extra keys", extras}, {"escaped key", escaped}};
    for (const Case& c : cases) {
        SaveFileContent got = parseSaveFileText(c.text);
        ASSERT_TRUE(got.ok()) << c.what << ": " << got.describe();
        ASSERT_EQ(got.records.size(), 2u) << c.what;
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(got.records[i].sameDesign(expected.records[i])) << c.what;
    }
}

TEST(SaveFileReader, RejectsBadInput) {
    const std::string good = storeText(2, 2);
    // Several cases put a bad value in front of the old one and hand the old number to a spare
    // key: "si1lipID":1.5,"x": is followed by the original value. The text stays valid JSON and
    // the spare key is ignored, so just the intended error is left.
    auto edited = [&](std::string_view from, std::string_view to) {
        std::string t = good;
        replaceFirst(t, from, to);
        return t;
    };
    std::string randomBytes(4096, '\0');
    std::mt19937 rng(3);
    for (char& c : randomBytes) c = char(rng());

    // The 61st jewel, index 60, is added with all 12 of its keys, so the count itself must be
    // refused and not a missing key.
    std::string tooManyJewels = storeText(1, 60);
    replaceFirst(tooManyJewels, R"("si0jitemCnt":60)", R"("si0jitemCnt":61)");
    replaceFirst(tooManyJewels, R"(,"saveCnt":1})",
                 R"(,"si0JW60itemID":1,"si0JW60itemColortype":1,"si0JW60scale":1,"si0JW60rotate":1,)"
                 R"("si0JW60posX":1,"si0JW60posY":1,"si0JW60itemColor1_r":1,"si0JW60itemColor1_g":1,)"
                 R"("si0JW60itemColor1_b":1,"si0JW60itemColor2_r":1,"si0JW60itemColor2_g":1,)"
                 R"("si0JW60itemColor2_b":1,"saveCnt":1})");

    // Where two errors could apply, the expected one shows which check comes first. A "saveCnt" of
    // 91 is over the limit and also lacks designs, yet gives BadSaveCnt; 3 is within the limit and
    // gives MissingKey.
    struct Case {
        const char* what;
        std::string text;
        SaveFileError error;
    } cases[] = {
        {"empty", "", SaveFileError::Empty},
        {"random bytes", randomBytes, SaveFileError::NotJson},
        {"truncated", good.substr(0, good.size() / 2), SaveFileError::NotJson},
        {"missing closing brace", good.substr(0, good.size() - 1), SaveFileError::NotJson},
        {"text after the object", good + "x", SaveFileError::NotJson},
        {"second object", good + "{}", SaveFileError::NotJson},
        {"array", "[1,2,3]", SaveFileError::NotObject},
        {"number", "17", SaveFileError::NotObject},
        {"string", R"("saveCnt")", SaveFileError::NotObject},
        {"float value", edited(R"("si1lipID":)", R"("si1lipID":1.5,"x":)"), SaveFileError::NotInteger},
        {"exponent value", edited(R"("si0eyeX":)", R"("si0eyeX":1e5,"y":)"), SaveFileError::NotInteger},
        {"string value", edited(R"("si0eyeY":)", R"("si0eyeY":"1","z":)"), SaveFileError::NotInteger},
        {"null value", edited(R"(,"saveCnt":2)", R"(,"saveCnt":null)"), SaveFileError::NotInteger},
        {"above int32", edited(R"("unixtime":1700000000)", R"("unixtime":2147483648)"), SaveFileError::NotInteger},
        {"below int32", edited(R"("si1headID":)", R"("si1headID":-2147483649,"w":)"), SaveFileError::NotInteger},
        {"nested object", edited(R"("si0headID":)", R"("si0headID":{"a":1},"v":)"), SaveFileError::NotInteger},
        {"duplicate key", edited(R"(,"saveCnt":2)", R"(,"saveCnt":2,"saveCnt":2)"), SaveFileError::DuplicateKey},
        {"no saveCnt", edited(R"(,"saveCnt":2)", ""), SaveFileError::MissingKey},
        {"no unixtime", edited(R"("unixtime":1700000000,)", ""), SaveFileError::MissingKey},
        {"missing field", edited(R"("si1eyeBX":)", R"("si1eyeBx":)"), SaveFileError::MissingKey},
        {"missing jewel field", edited(R"("si1JW1posY":)", R"("si1JW1posy":)"), SaveFileError::MissingKey},
        {"saveCnt above designs held", edited(R"("saveCnt":2)", R"("saveCnt":3)"), SaveFileError::MissingKey},
        {"negative saveCnt", edited(R"("saveCnt":2)", R"("saveCnt":-1)"), SaveFileError::BadSaveCnt},
        {"absurd saveCnt", edited(R"("saveCnt":2)", R"("saveCnt":2147483647)"), SaveFileError::BadSaveCnt},
        {"saveCnt above the limit", edited(R"("saveCnt":2)", R"("saveCnt":91)"), SaveFileError::BadSaveCnt},
        {"negative jitemCnt", edited(R"("si1jitemCnt":2)", R"("si1jitemCnt":-1)"), SaveFileError::BadJewelCount},
        {"jitemCnt above 60", tooManyJewels, SaveFileError::BadJewelCount},
        {"jitemCnt above jewels held", edited(R"("si1jitemCnt":2)", R"("si1jitemCnt":3)"), SaveFileError::MissingKey},
    };
    for (const Case& c : cases) {
        SaveFileContent got = parseSaveFileText(c.text);
        EXPECT_EQ(got.error, c.error) << c.what << ": " << got.describe();
        // An error late in the text must not hand back the designs read before it.
        EXPECT_TRUE(got.records.empty()) << c.what;
    }
}

TEST(SaveFileLoad, CheckMustMatchExactly) {
    const std::string text = storeText(1, 2);
    const std::string check = saveFileCheck(kSalt, kInitTime, text);
    std::string upper = check;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string tamperedText = text;
    // The 7 lands in front of the old digits, so the value is still a valid integer and the text
    // still parses. Only the check can tell.
    replaceFirst(tamperedText, R"("si0lipID":)", R"("si0lipID":7)");
    // The matching check was made from the text without the mark, so the loader has to drop the
    // mark before it hashes or compares.
    const std::string bom = "\xEF\xBB\xBF";

    // The last case has a check that does match its empty text, and must still fail: a right check
    // does not make up for a text that cannot be read.
    struct Case {
        const char* what;
        std::string text, check;
        int32_t initTime;
        bool ok;
    } cases[] = {
        {"matching", text, check, kInitTime, true},
        {"byte-order mark on the save file", bom + text, check, kInitTime, true},
        {"byte-order mark on the check file", text, bom + check, kInitTime, true},
        {"upper-case check", text, upper, kInitTime, false},
        {"check with a newline", text, check + "\n", kInitTime, false},
        {"empty check", text, "", kInitTime, false},
        {"tampered value", tamperedText, check, kInitTime, false},
        {"other first-start time", text, check, kInitTime + 1, false},
        {"empty save file", "", saveFileCheck(kSalt, kInitTime, ""), kInitTime, false},
    };
    for (const Case& c : cases) {
        SaveFileContent got = loadSaveFiles(c.text, c.check, kSalt, c.initTime);
        EXPECT_EQ(got.ok(), c.ok) << c.what << ": " << got.describe();
        EXPECT_EQ(got.records.size(), c.ok ? 1u : 0u) << c.what;
    }
}
