/*
 * Pins down how design values are stored and in which order they travel. Floats become 32-bit
 * integers scaled by 100000, and fromFixed turns them back. The field tables then say which record
 * members hold such numbers and which hold plain integers, and their order is checked because code
 * that walks a table depends on it. The last test covers the design record itself, whose copies
 * share one jewel array.
 */
#include "wire/fixed_point.h"
#include "wire/save_item_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using brastel::fromFixed;
using brastel::toFixed;

// Extra digits are cut, not rounded: -12.3456789 gives -1234567. Values beyond the 32-bit range
// stop at its limits.
TEST(FixedPoint, StoresTruncatedTowardZero) {
    struct {
        float value;
        int32_t stored;
    } cases[] = {
        {0.5f, 50000},         {-12.3456789f, -1234567}, {0.000004f, 0},     {1.0f, 100000},
        {-1.5f, -150000},      {-0.000009f, 0},          {0.25f, 25000},     {0.75f, 75000},
        {604.0f, 60400000},    {-57.0f, -5700000},       {1e30f, INT32_MAX}, {-1e30f, INT32_MIN},
        // The product is rounded to single precision before truncation: in
        // double precision 0.7f x 100000 is 69999.9988 and would store 69999.
        {0.7f, 70000},         {-0.7f, -70000},
    };
    for (const auto& c : cases) EXPECT_EQ(toFixed(c.value), c.stored) << "value: " << c.value;
}

TEST(FixedPoint, RoundTripsExactValues) {
    // Exact comparison works because these values have no more than five decimals, as with 2.5 to
    // 250000 and back.
    for (float v : {1.0f, 0.5f, 0.0f, -150.0f, 2.5f}) EXPECT_EQ(fromFixed(toFixed(v)), v) << "value: " << v;
}

TEST(FixedPoint, NaNStoresAsZero) { EXPECT_EQ(toFixed(std::numeric_limits<float>::quiet_NaN()), 0); }

TEST(RecordFields, TableMatchesTheRecordLayout) {
    auto fields = recordFields();
    // A shorter table must stop the test before the fixed indexes below read past its end.
    ASSERT_EQ(fields.size(), 284u);
    EXPECT_EQ(fields.front().name, "bodyColor_r");
    EXPECT_EQ(fields[19].name, "lipID");
    EXPECT_EQ(fields[33].name, "eyeID");
    EXPECT_EQ(fields[51].name, "eyeBID");
    EXPECT_EQ(fields[60].name, "body1ID");
    EXPECT_EQ(fields[65].name, "body1LR");
    EXPECT_EQ(fields[120].name, "shoulderLID");
    EXPECT_EQ(fields[125].name, "shoulderLrotate");
    EXPECT_EQ(fields[270].name, "body1ScaleW");
    EXPECT_EQ(fields.back().name, "bringRScaleW");

    std::set<std::string_view> names;
    for (const RecordField& f : fields) EXPECT_TRUE(names.insert(f.name).second) << "duplicate " << f.name;

    // Integers: IDs, colour types and mirroring flags; everything else fixed.
    for (const RecordField& f : fields) {
        std::string n(f.name);
        // The match is on the end of the name and its case: body1LR is an integer, shoulderLrotate
        // is not.
        bool isInt = n.ends_with("ID") || n.ends_with("colorType") || n.ends_with("LR");
        EXPECT_EQ(f.kind == FieldKind::Int, isInt) << n;
    }
}

TEST(RecordFields, JewelWireOrderPutsRotationBeforePosition) {
    auto f = jewelFields();
    ASSERT_EQ(f.size(), 12u);
    const char* expected[] = {"itemID",       "itemColortype", "scale",        "rotate",
                              "posX",         "posY",          "itemColor1_r", "itemColor1_g",
                              "itemColor1_b", "itemColor2_r",  "itemColor2_g", "itemColor2_b"};
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(f[i].name, expected[i]) << "index " << i;
}

TEST(SaveItemInfo, CopiesShareTheJewelArray) {
    saveItemInfo a;
    saveItemInfo b = a;
    EXPECT_EQ(a.structJewelArr.get(), b.structJewelArr.get());
    EXPECT_TRUE(a.sameDesign(b));
    // Plain fields are separate in each copy, so this changes b alone.
    b.body1ID = 10002;
    EXPECT_FALSE(a.sameDesign(b));
}
