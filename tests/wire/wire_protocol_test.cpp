// The wire pieces both ends share: check keys, forms, and the design's upload
// fields and listing keys built from the record's field tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "wire/check_key.h"
#include "wire/design_form.h"
#include "wire/form.h"

using namespace brastel;

// The expected digest is written out in full instead of being computed, so a change to the recipe
// fails here even when both ends change together and still agree. The arguments are the time text,
// the identity and the key, in that order.
TEST(WireCheckKey, IsLowercaseMd5OfTimeIdentityAndKey) {
    EXPECT_EQ(getNetChkKey("123", "abc", "Kp4Vw9Rt2Xz7Lm3Q"), "a73471102e991024b70c1e9494093e68");
    // The text is hashed as sent: "0123" is another time text than "123".
    EXPECT_NE(getNetChkKey("0123", "abc", "Kp4Vw9Rt2Xz7Lm3Q"), getNetChkKey("123", "abc", "Kp4Vw9Rt2Xz7Lm3Q"));
}

// The key is compared with its upper-case form, with itself less its first character, and with
// nothing, so neither letter case nor a matching part may count as equal.
TEST(WireCheckKey, ComparisonIsExact) {
    std::string key = getNetChkKey("1", "u", "k");
    std::string upper = key;
    // The cast matters because toupper is undefined for a negative char. The upper-case copy
    // differs from the key only where the digest has a letter from a to f.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(sameCheckKey(key, key));
    EXPECT_FALSE(sameCheckKey(key, upper));
    EXPECT_FALSE(sameCheckKey(key, key.substr(1)));
    EXPECT_FALSE(sameCheckKey(key, ""));
}

// One field has an empty value, and one has a name with a space, a plus and a percent sign, so
// names need escaping as much as values do.
TEST(WireForm, EncodesAndDecodesEveryByte) {
    std::string all;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end. Byte 0 is left out, which makes 255 bytes.
    for (int c = 1; c < 256; ++c) all.push_back(char(c));
    Form form = {{"uuid", ""}, {"osInfo", "Linux 6.1 (x86_64) & more=yes"}, {"odd name+%", all}};
    FormReader reader;
    // The encoded text is a temporary that ends with this statement, so whatever the reader hands
    // out below must rest on memory the reader keeps itself.
    ASSERT_EQ(reader.parse(encodeForm(form)), FormError::None);
    EXPECT_EQ(reader.fields(), form);
    ASSERT_NE(reader.find("osInfo"), nullptr);
    EXPECT_EQ(*reader.find("osInfo"), "Linux 6.1 (x86_64) & more=yes");
    // An absent name gives a null pointer, which keeps it apart from a field such as uuid that was
    // sent with an empty value.
    EXPECT_EQ(reader.find("missing"), nullptr);
}

TEST(WireForm, ReadsWhatBrowsersAndClientsSend) {
    // Names are compared after decoding: "%61" is "a", so "a=1&%61=2" is a repeated name. An empty
    // piece between two ampersands is skipped, and a name without an equals sign has an empty
    // value.
    struct Case {
        const char* body;
        FormError error;
        std::map<std::string, std::string> fields;
    } cases[] = {
        {"a=1&b=two+words", FormError::None, {{"a", "1"}, {"b", "two words"}}},
        {"a=%41%6a", FormError::None, {{"a", "Aj"}}},
        {"a=1&&b=", FormError::None, {{"a", "1"}, {"b", ""}}},
        {"flag", FormError::None, {{"flag", ""}}},
        {"", FormError::None, {}},
        {"a=%4", FormError::BadEscape, {}},
        {"a=%zz", FormError::BadEscape, {}},
        {"%=1", FormError::BadEscape, {}},
        {"a=1&a=2", FormError::DuplicateName, {}},
        {"a=1&%61=2", FormError::DuplicateName, {}},
    };
    for (const Case& c : cases) {
        FormReader reader;
        EXPECT_EQ(reader.parse(c.body), c.error) << "body: " << c.body;
        if (c.error != FormError::None) continue;
        // The count catches fields that should not be there, and the loop below catches those that
        // are missing or wrong.
        EXPECT_EQ(reader.fields().size(), c.fields.size()) << "body: " << c.body;
        for (const auto& [name, value] : c.fields) {
            ASSERT_NE(reader.find(name), nullptr) << "body: " << c.body << " name: " << name;
            EXPECT_EQ(*reader.find(name), value) << "body: " << c.body;
        }
    }
}

// A schema gives known names a slot by their index and lists the rest as others. The second
// reader, run without a schema, shows that the schema changes neither the error nor the fields.
TEST(WireForm, ReadsAgainstASchemaInAnyOrder) {
    const FormSchema schema({"a", "b", "c"});
    struct Case {
        const char* what;
        const char* body;
        // A bad escape wins over a repeated name even when the repetition comes first:
        // "a=1&a=2&b=%zz" is BadEscape. Stopping at the first repeated name would report the wrong
        // error.
        FormError error;
        std::map<std::string, std::string> slotted;
        std::vector<std::string> others;
    } cases[] = {
        {"in order", "a=1&b=2&c=3", FormError::None, {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {}},
        {"out of order, a stray name", "c=3&a=1&x=9&b=2", FormError::None, {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {"x"}},
        {"a field missing", "a=1&c=3", FormError::None, {{"a", "1"}, {"c", "3"}}, {}},
        {"an escape inside a name", "%61=1&b%3D=2", FormError::None, {{"a", "1"}}, {"b="}},
        {"a slot twice, far apart", "a=1&b=2&c=3&a=4", FormError::DuplicateName, {}, {}},
        {"a slot twice, once escaped", "a=1&%61=2", FormError::DuplicateName, {}, {}},
        {"a stray name twice", "x=1&a=1&x=2", FormError::DuplicateName, {}, {}},
        {"a bad escape after a repeated name", "a=1&a=2&b=%zz", FormError::BadEscape, {}, {}},
        {"a bad escape in a name", "a=1&%g1=2", FormError::BadEscape, {}, {}},
    };
    // One reader for every case, as a server thread keeps one: each form
    // reads as if it were the first, after a release or without one.
    FormReader reader;
    bool released = false;
    for (const Case& c : cases) {
        if (released) reader.release(16);
        // The flag flips each time, so the reader is released before the second, fourth, sixth and
        // eighth case and reused as it stands for the others.
        released = !released;
        FormReader plain;
        ASSERT_EQ(reader.parse(c.body, &schema), c.error) << c.what;
        ASSERT_EQ(plain.parse(c.body), c.error) << c.what;
        if (c.error != FormError::None) continue;
        EXPECT_EQ(reader.fields(), plain.fields()) << c.what;
        for (size_t i = 0; i < schema.size(); ++i) {
            auto want = c.slotted.find(std::string(schema.name(i)));
            const std::string_view* got = reader.slot(i);
            // This assertion also guards the lines below: past it, a slot that is not null means
            // the search in the map succeeded, so want may be dereferenced.
            ASSERT_EQ(got != nullptr, want != c.slotted.end()) << c.what << ": " << schema.name(i);
            if (!got) continue;
            EXPECT_EQ(*got, want->second) << c.what;
            ASSERT_NE(reader.find(schema.name(i)), nullptr) << c.what;
            EXPECT_EQ(*reader.find(schema.name(i)), want->second) << c.what;
        }
        std::vector<std::string> others;
        // others() holds indexes into fields(), in the order the names were sent. For
        // "%61=1&b%3D=2" the first name decodes to "a" and takes a slot, leaving "b=" as the only
        // other.
        for (uint32_t k : reader.others()) others.emplace_back(reader.fields()[k].name);
        EXPECT_EQ(others, c.others) << c.what;
    }
}

TEST(WireForm, ManyStrayNamesAreStillToldApart) {
    Form form;
    for (int i = 0; i < 100; ++i) form.push_back({"n" + std::to_string(i), "v " + std::to_string(i)});
    FormReader reader;
    ASSERT_EQ(reader.parse(encodeForm(form)), FormError::None);
    // Every value was decoded ("%20"): the views must all still hold.
    EXPECT_EQ(reader.fields(), form);
    for (const FormField& f : form) {
        ASSERT_NE(reader.find(f.name), nullptr) << f.name;
        EXPECT_EQ(*reader.find(f.name), f.value);
    }
    // "n100" is one past the last name sent and begins like "n10", so a search by prefix would
    // wrongly find it.
    EXPECT_EQ(reader.find("n100"), nullptr);
    form.push_back({"n3", "again"});
    EXPECT_EQ(reader.parse(encodeForm(form)), FormError::DuplicateName);
    // Read again, a reader forgets the last form.
    ASSERT_EQ(reader.parse("n3=1"), FormError::None);
    EXPECT_EQ(reader.fields().size(), 1u);
    EXPECT_EQ(reader.find("n4"), nullptr);
}

TEST(WireForm, DecimalIntegersOnly) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused, which keeps a refusal apart from a valid 0.
        // Leading zeros are accepted, but a plus sign, spaces, fractions, exponents and hex are
        // not.
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},           {"-150000", -150000}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"007", 7},         {"2147483648", {}},   {"-2147483649", {}},        {"", {}},
        {"+5", {}},         {" 5", {}},           {"5 ", {}},                 {"1.5", {}},
        {"1e3", {}},        {"0x10", {}},         {"-", {}},                  {"12a", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << "text: '" << c.text << "'";
    EXPECT_EQ(parseInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseInt64("9223372036854775808"), std::nullopt);
}

namespace {

// Builds a design whose values differ from field to field, so a test that compares designs notices
// two fields swapped. The count must fit the jewel array; the tests use at most 60.
saveItemInfo designWithJewels(int count) {
    saveItemInfo d;
    int n = 0;
    // The values stay between -100000 and 100000: the first field gets -100000 and the second 7919
    // - 100000 = -92081. As 7919 and 200001 share no factor, no value repeats within 200001
    // fields.
    for (const RecordField& f : recordFields()) d.*f.member = (n++ * 7919) % 200001 - 100000;
    auto jewels = std::make_shared<JewelArray>();
    for (int j = 0; j < count; ++j) {
        int k = 0;
        // Steps of 100 leave room for a jewel's 12 fields, so no two jewels share a value. Jewel 0
        // starts at -600, and the last field of jewel 59 is 5900 + 11 - 600 = 5311.
        for (const JewelField& f : jewelFields()) (*jewels)[size_t(j)].*f.member = j * 100 + k++ - 600;
    }
    d.jitemCnt = count;
    d.structJewelArr = jewels;
    return d;
}

} // namespace

TEST(WireDesignForm, UploadFieldsFollowTheRecordTable) {
    Form none;
    appendUploadFields(none, designWithJewels(0));
    ASSERT_EQ(none.size(), size_t(kRecordFieldCount) + 1);
    EXPECT_EQ(none.front().name, "bodyColor_r");
    EXPECT_EQ(none[size_t(kRecordFieldCount) - 1].name, "bringRScaleW");
    EXPECT_EQ(none.back().name, "jitemCnt");
    EXPECT_EQ(none.back().value, "0");
    // rfind with position 0 tests only the start of the name, so this says that no jewel field is
    // sent for a design without jewels. "jitemCnt" passes because it starts with "ji".
    for (const FormField& f : none) EXPECT_NE(f.name.rfind("jw", 0), 0u) << f.name;

    Form full;
    appendUploadFields(full, designWithJewels(60));
    // 720 is 60 jewels of 12 fields each, sent jewel by jewel after the record fields and
    // jitemCnt.
    ASSERT_EQ(full.size(), size_t(kRecordFieldCount) + 1 + 720);
    // Rotation comes before the position in the jewel's wire order.
    EXPECT_EQ(full[size_t(kRecordFieldCount) + 1].name, "jwitemID0");
    EXPECT_EQ(full[size_t(kRecordFieldCount) + 4].name, "jwrotate0");
    EXPECT_EQ(full[size_t(kRecordFieldCount) + 5].name, "jwposX0");
    EXPECT_EQ(full.back().name, "jwitemColor2_b59");
}

TEST(WireDesignForm, UploadRoundTripsThroughTheReader) {
    // No jewels, one, and the full 60 cover both ends of the allowed count. The uuid field in
    // front is not part of the design and must not disturb the reading.
    for (int count : {0, 1, 60}) {
        saveItemInfo design = designWithJewels(count);
        Form form = {{"uuid", "x"}};
        appendUploadFields(form, design);
        FormReader reader;
        ASSERT_EQ(reader.parse(encodeForm(form)), FormError::None);
        DesignFormResult result = readUploadedDesign(reader);
        ASSERT_EQ(result.error, DesignFormError::None) << "jewels " << count << " field " << result.field;
        EXPECT_TRUE(result.design.sameDesign(design)) << "jewels " << count;
    }
}

TEST(WireDesignForm, UploadReadsTheSameInAnyOrder) {
    saveItemInfo design = designWithJewels(60);
    Form sent = {{"uuid", "x"}, {"chkKey", "k"}, {"sendtime", "1"}};
    appendUploadFields(sent, design);
    // Reversed, the jewel fields arrive before jitemCnt, so the reader cannot count on knowing the
    // number of jewels when it meets them.
    Form reversed(sent.rbegin(), sent.rend());
    Form rotated = sent; // the frame last, the jewels before the record
    // The new start is the first jewel field, after 3 frame fields, the record and jitemCnt. The
    // result runs jewels, frame, record, and ends with jitemCnt.
    std::rotate(rotated.begin(), rotated.begin() + 3 + kRecordFieldCount + 1, rotated.end());
    Form swapped = sent; // two neighbours and two fields far apart exchanged
    std::swap(swapped[10], swapped[11]);
    // Position 5 is a record field, and the fifth from the end belongs to jewel 59, so a record
    // field and a jewel field change places.
    std::swap(swapped[5], swapped[swapped.size() - 5]);
    for (const Form* form : {&sent, &reversed, &rotated, &swapped}) {
        // The cast gives both list entries the same pointer type; with a bare nullptr the list's
        // type could not be deduced.
        for (const FormSchema* schema : {&uploadFormSchema(), static_cast<const FormSchema*>(nullptr)}) {
            FormReader reader;
            ASSERT_EQ(reader.parse(encodeForm(*form), schema), FormError::None);
            DesignFormResult result = readUploadedDesign(reader);
            ASSERT_EQ(result.error, DesignFormError::None) << result.field;
            EXPECT_TRUE(result.design.sameDesign(design));
            ASSERT_NE(reader.find("uuid"), nullptr);
            EXPECT_EQ(*reader.find("uuid"), "x");
        }
    }
}

TEST(WireDesignForm, UploadRefusalsHoldInAnyOrder) {
    const std::string app = [] {
        Form form = {{"uuid", "x"}};
        appendUploadFields(form, designWithJewels(2));
        return encodeForm(form);
    }();
    // Refusals come at two stages. A repeated name already fails the parse, and its design value
    // is never looked at; a jewel field or count that does not fit parses well and is refused by
    // readUploadedDesign. The app's form has two jewels, numbered 0 and 1, so jwitemID2 is the
    // first one too many.
    struct Case {
        const char* what;
        std::string body;
        FormError form;
        DesignFormError design;
    } cases[] = {
        {"a record field again at the end", app + "&bodyColor_r=1", FormError::DuplicateName, {}},
        {"a jewel field again at the start", "jwposX1=3&" + app, FormError::DuplicateName, {}},
        {"a jewel field again, its name escaped", app + "&jw%69temID0=1", FormError::DuplicateName, {}},
        {"a jewel past jitemCnt", app + "&jwitemID2=1", FormError::None, DesignFormError::UnexpectedJewelField},
        {"a jewel past jitemCnt first", "jwitemID5=1&" + app, FormError::None, DesignFormError::UnexpectedJewelField},
        {"the 61st jewel", app + "&jwitemID60=1", FormError::None, DesignFormError::UnexpectedJewelField},
        {"a field no jewel has", app + "&jwcolour1=1", FormError::None, DesignFormError::UnexpectedJewelField},
        {"a stray name", app + "&note=hello", FormError::None, DesignFormError::None},
        {"a record field again, its value escaped", app + "&headX=%31", FormError::DuplicateName, {}},
        {"jitemCnt 61", app.substr(0, app.find("jitemCnt=")) + "jitemCnt=61" +
                            app.substr(app.find('&', app.find("jitemCnt="))),
         FormError::None, DesignFormError::JewelCountOutOfRange},
    };
    for (const Case& c : cases) {
        for (const FormSchema* schema : {&uploadFormSchema(), static_cast<const FormSchema*>(nullptr)}) {
            FormReader reader;
            ASSERT_EQ(reader.parse(c.body, schema), c.form) << c.what;
            if (c.form != FormError::None) continue;
            EXPECT_EQ(readUploadedDesign(reader).error, c.design) << c.what << (schema ? " (schema)" : "");
        }
    }
    // A value escaped where the app would not escape it still reads.
    std::string escaped = app;
    // The search includes the ampersand so that it matches the whole name, and 7 is the length of
    // "&headX=". The replacement "%2D1%32" decodes to "-12".
    size_t value = escaped.find("&headX=") + 7;
    escaped.replace(value, escaped.find('&', value) - value, "%2D1%32");
    FormReader reader;
    ASSERT_EQ(reader.parse(escaped, &uploadFormSchema()), FormError::None);
    DesignFormResult result = readUploadedDesign(reader);
    ASSERT_EQ(result.error, DesignFormError::None);
    EXPECT_EQ(result.design.headX, -12);
}

TEST(WireDesignForm, ListingKeysPutTheDesignIndexAfterJw) {
    const ListingKeys& keys = ListingKeys::get();
    EXPECT_EQ(keys.infoNo(3), "infoNo3");
    EXPECT_EQ(keys.field(0, 0), "bodyColor_r0");
    // The arguments are design, field and jewel, but the key puts them as design, name, jewel: (2,
    // 11, 59) becomes "jw2itemColor2_b59".
    EXPECT_EQ(keys.jewel(0, 0, 1), "jw0itemID1");
    EXPECT_EQ(keys.jewel(2, 11, 59), "jw2itemColor2_b59");
    EXPECT_EQ(keys.jitemCnt(1), "jitemCnt1");
}

TEST(WireDesignForm, ListedDesignRefusesMissingOrOutOfRangeValues) {
    saveItemInfo design = designWithJewels(2);
    const ListingKeys& keys = ListingKeys::get();
    // std::less<> lets the lookup below search with a string_view without building a string for
    // each key.
    std::map<std::string, int64_t, std::less<>> answer;
    // The number is beyond 32 bits, so it comes back whole only if infoNo is kept in 64 bits.
    // Design index 1 is used throughout, so keys built for index 0 would find nothing.
    answer[std::string(keys.infoNo(1))] = 5000000000LL;
    for (size_t f = 0; f < recordFields().size(); ++f) answer[std::string(keys.field(1, f))] = design.*recordFields()[f].member;
    answer[std::string(keys.goodCnt(1))] = 3;
    answer[std::string(keys.chkGood(1))] = 1;
    answer[std::string(keys.dlcnt(1))] = 4;
    answer[std::string(keys.jitemCnt(1))] = 2;
    for (int j = 0; j < 2; ++j) {
        for (size_t f = 0; f < 12; ++f) answer[std::string(keys.jewel(1, f, j))] = (*design.structJewelArr)[size_t(j)].*jewelFields()[f].member;
    }
    // The map is captured by reference, so each later change to the answer is seen by the next
    // read without making a new lookup.
    auto lookup = [&](std::string_view key) -> std::optional<int64_t> {
        auto it = answer.find(key);
        return it == answer.end() ? std::nullopt : std::optional<int64_t>(it->second);
    };
    auto read = readListedDesign(1, lookup);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->sameDesign(design));
    EXPECT_EQ(read->infoNo, 5000000000LL);
    EXPECT_EQ(read->goodCnt, 3);
    EXPECT_EQ(read->chkGood, 1);

    // The sum is done in 64 bits, since INT32_MAX + 1 would overflow an int. 2147483648 must be
    // refused, not cut down to fit the field.
    answer[std::string(keys.jewel(1, 5, 1))] = int64_t(INT32_MAX) + 1;
    EXPECT_FALSE(readListedDesign(1, lookup));
    // Any value in range will do here, since this only takes away the cause of the last refusal
    // before the next one is tried.
    answer[std::string(keys.jewel(1, 5, 1))] = 0;
    answer[std::string(keys.jitemCnt(1))] = 61;
    EXPECT_FALSE(readListedDesign(1, lookup));
    answer[std::string(keys.jitemCnt(1))] = 2;
    // A missing record field refuses the whole design; it is not read as 0. The count was set back
    // to 2 first, so the missing field is the only thing wrong.
    answer.erase(std::string(keys.field(1, 100)));
    EXPECT_FALSE(readListedDesign(1, lookup));
}
