// The whole order of the record's fields, the save file's keys and the
// upload's fields against one list written out by hand from the record
// format's field table (data/record_fields.txt). The code derives all three
// from its own field table, so only a list kept apart from it shows two
// swapped or renamed rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/save_file_writer.h"
#include "wire/design_form.h"
#include "wire/save_item_info.h"

namespace {

using Names = std::vector<std::string>;

// The sections of the golden list: "[name]" lines start one, "#" lines are
// comments.
std::map<std::string, Names> goldenList() {
    // This function returns a value, so it cannot use ASSERT_TRUE, which returns without one. With
    // an unreadable file the map stays empty and the callers' at() throws, which also fails the
    // test.
    std::ifstream in(std::string(BRASTEL_STORAGE_TEST_DATA) + "/record_fields.txt");
    EXPECT_TRUE(in) << "cannot read the golden list";
    std::map<std::string, Names> out;
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // "[jewel wire]" has twelve characters, so substr(1, 10) gives the key "jewel wire". Other
        // lines are kept exactly as they stand, so a trailing space would make a name differ.
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        out[section].push_back(line);
    }
    return out;
}

// Both lists in full; the first difference and its position on failure.
void expectSameNames(const Names& got, const Names& want, const char* what) {
    // Given both ends, mismatch stops at the end of the shorter list. Lists of which one is the
    // beginning of the other therefore still fail, with "(end)" printed for the shorter one.
    const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    const size_t at = size_t(g - got.begin());
    EXPECT_TRUE(g == got.end() && w == want.end())
        << what << ": " << got.size() << " names, " << want.size() << " expected; first difference at " << at
        << ": " << (g == got.end() ? "(end)" : *g) << " where the list has " << (w == want.end() ? "(end)" : *w);
}

// The byte distance of a member from the start of its record, worked out on a real object because
// the field tables hold pointers to members, while offsetof needs a member's name.
template <class Record, class Member>
ptrdiff_t offsetOf(Member Record::*member) {
    static const Record r{};
    return reinterpret_cast<const char*>(&(r.*member)) - reinterpret_cast<const char*>(&r);
}

// The save file puts the jewel's number before the field name and the upload puts it after: prefix
// "si0JW0" makes "si0JW0scale", while prefix "jw" with suffix "0" makes "jwscale0".
Names prefixed(std::string_view prefix, const Names& names, std::string_view suffix = {}) {
    Names out;
    for (const std::string& n : names) out.push_back(std::string(prefix) + n + std::string(suffix));
    return out;
}

// Takes the first list by value, so the caller's own list stays as it was.
Names append(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Two designs, the first with two jewels, every value different.
std::vector<saveItemInfo> twoDesigns() {
    std::vector<saveItemInfo> designs(2);
    int32_t v = 1;
    for (saveItemInfo& d : designs) {
        for (const RecordField& f : recordFields()) d.*f.member = v++;
    }
    auto jewels = std::make_shared<JewelArray>();
    for (size_t j = 0; j < 2; ++j) {
        for (const JewelField& f : jewelFields()) (*jewels)[j].*f.member = v++;
    }
    // The count and the array belong together: two jewels are filled and two are counted. The
    // second design is given neither, so no jewel keys are expected for it.
    designs[0].jitemCnt = 2;
    designs[0].structJewelArr = jewels;
    return designs;
}

} // namespace

// Compares the list with two things that can go wrong separately: the order of the code's field
// table, and the order in which the structs declare their members.
TEST(RecordOrder, TheRecordDeclaresEveryFieldInTheListsOrder) {
    const auto golden = goldenList();
    const Names& record = golden.at("record");
    // Checked first because the next line steps kRecordFieldCount names into the list, which must
    // be at least that long.
    ASSERT_EQ(record.size(), 289u) << "rows 1-289 of the field table";
    const Names designFields(record.begin(), record.begin() + kRecordFieldCount);

    // The code's field table, in its order.
    Names table;
    for (const RecordField& f : recordFields()) table.emplace_back(f.name);
    expectSameNames(table, designFields, "the field table");

    // The struct itself, by where each member lies.
    std::vector<std::pair<ptrdiff_t, std::string>> declared;
    for (const RecordField& f : recordFields()) declared.emplace_back(offsetOf(f.member), f.name);
    // These five members are not in the field table, yet the list has rows for them after the
    // design fields. A further member kept out of the table has to be added here and to the list,
    // or this comparison does not see it.
    declared.emplace_back(offsetOf(&saveItemInfo::goodCnt), "goodCnt");
    declared.emplace_back(offsetOf(&saveItemInfo::infoNo), "infoNo");
    declared.emplace_back(offsetOf(&saveItemInfo::chkGood), "chkGood");
    declared.emplace_back(offsetOf(&saveItemInfo::dlcnt), "dlcnt");
    declared.emplace_back(offsetOf(&saveItemInfo::jitemCnt), "jitemCnt");
    // Members declared later lie at higher addresses, so sorting by offset gives back the order of
    // declaration.
    std::sort(declared.begin(), declared.end());
    Names inMemory;
    for (const auto& d : declared) inMemory.push_back(d.second);
    expectSameNames(inMemory, record, "the record's declaration");

    // A jewel has two orders, each with its own section in the list: the struct's declaration,
    // compared here, and the table's order used for writing, compared below.
    std::vector<std::pair<ptrdiff_t, std::string>> jewel;
    for (const JewelField& f : jewelFields()) jewel.emplace_back(offsetOf(f.member), f.name);
    std::sort(jewel.begin(), jewel.end());
    Names jewelInMemory;
    for (const auto& d : jewel) jewelInMemory.push_back(d.second);
    expectSameNames(jewelInMemory, golden.at("jewel"), "the jewel's declaration");

    Names jewelTable;
    for (const JewelField& f : jewelFields()) jewelTable.emplace_back(f.name);
    expectSameNames(jewelTable, golden.at("jewel wire"), "the jewel's wire order");
}

TEST(RecordOrder, TheSaveFileWritesEveryKeyInTheListsOrder) {
    const auto golden = goldenList();
    const Names& record = golden.at("record");
    const Names designFields(record.begin(), record.begin() + kRecordFieldCount);
    const Names& jewel = golden.at("jewel wire");

    // The time comes first and the number of designs last. In between, each design gives its
    // fields, its jewel count and then as many jewels as it counts: two for si0, none for si1.
    Names want = {"unixtime"};
    want = append(want, prefixed("si0", designFields));
    want.push_back("si0jitemCnt");
    want = append(want, prefixed("si0JW0", jewel));
    want = append(want, prefixed("si0JW1", jewel));
    want = append(want, prefixed("si1", designFields));
    want.push_back("si1jitemCnt");
    want.push_back("saveCnt");

    const std::string text = brastel::writeSaveFileText(twoDesigns(), 1700000000);
    // ordered_json keeps the keys as they stand in the text; the plain json type would sort them
    // by name and hide a wrong order.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text);
    Names keys;
    for (const auto& item : doc.items()) keys.push_back(item.key());
    expectSameNames(keys, want, "the save file's keys");
}

TEST(RecordOrder, TheUploadSendsEveryFieldInTheListsOrder) {
    const auto golden = goldenList();
    const Names& record = golden.at("record");
    const Names designFields(record.begin(), record.begin() + kRecordFieldCount);
    const Names& jewel = golden.at("jewel wire");

    // An upload carries one design, so its names have no "si0" in front, and the jewels follow the
    // count just as in the save file.
    Names want = append(designFields, {"jitemCnt"});
    want = append(want, prefixed("jw", jewel, "0"));
    want = append(want, prefixed("jw", jewel, "1"));

    brastel::Form form;
    brastel::appendUploadFields(form, twoDesigns()[0]);
    Names names;
    for (const brastel::FormField& f : form) names.push_back(f.name);
    expectSameNames(names, want, "the upload's fields");
}
