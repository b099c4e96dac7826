// Which slots pair up, the mirror image a partner takes, and links kept per
// pair: pure, over the live design.
#include <gtest/gtest.h>

#include <cmath>

#include "core/item_info.h"
#include "editor/linked_pairs.h"

namespace {

using brastel::editor::LinkedPairs;
using brastel::editor::mirrored;
using brastel::editor::mirrorToPartner;
using brastel::editor::partnerOf;

// Codes of the two sides of each pair, left first. A slot listed here must stay out of the
// unpaired codes in the first test, since there partnerOf has to answer 0.
constexpr struct {
    int32_t left, right;
    const char* name;
} kPairs[] = {{3, 4, "shoulders"}, {5, 6, "upper arms"}, {7, 8, "elbows"}, {9, 10, "forearms"}, {13, 14, "held items"}};

// The design being edited is global state in util_ItemInfo, so it is reset before each test and
// again after it; otherwise one test's edits would show up in the next.
class LinkedPairsTest : public ::testing::Test {
protected:
    void SetUp() override { util_ItemInfo::resetData(); }
    void TearDown() override { util_ItemInfo::resetData(); }
};

TEST_F(LinkedPairsTest, EachPairedSlotNamesItsOtherSideAndNoOtherSlotHasOne) {
    for (const auto& p : kPairs) {
        EXPECT_EQ(partnerOf(p.left), p.right) << p.name;
        EXPECT_EQ(partnerOf(p.right), p.left) << p.name;
    }
    // 0 is the answer for no partner, so it must also map to itself; 15 lies just past the last
    // pair, 13 and 14.
    for (int32_t code : {0, 1, 2, 11, 12, 15, 100, 200, 201, 202, 203, 400, 401, 402, 403})
        EXPECT_EQ(partnerOf(code), 0) << "code " << code;
}

TEST_F(LinkedPairsTest, TheDefaultFigureIsAlreadyItsOwnMirrorImage) {
    // Mirroring works in the data's own convention: a symmetric default stays
    // exactly as it is, on both sides.
    for (const auto& p : kPairs) {
        EXPECT_EQ(mirrored(util_ItemInfo::defaultArmorSlot(p.left)), util_ItemInfo::defaultArmorSlot(p.right)) << p.name;
        EXPECT_EQ(mirrored(util_ItemInfo::defaultArmorSlot(p.right)), util_ItemInfo::defaultArmorSlot(p.left)) << p.name;
    }
}

TEST_F(LinkedPairsTest, ThePartnerTakesTheSamePartColoursAndSizesAcrossTheCentreLine) {
    for (const auto& p : kPairs) {
        for (auto [from, to] : {std::pair{p.left, p.right}, {p.right, p.left}}) {
            // After the first direction both sides already hold ID 12345 and the same sizes, so
            // without this reset the second direction could pass with nothing copied.
            util_ItemInfo::resetData();
            ArmorSlot& s = util_ItemInfo::armor(from);
            s.ID = 12345;
            s.colorType = 3;
            s.Scale = 1.2f;
            s.ScaleW = 0.9f;
            s.X = -250;
            s.Y = 400;
            s.rotate = 35;
            s.Color2 = Color::rgb255(10, 200, 30);
            // Writes into the live design: from slot 3, X -250 and rotate 35 reach slot 4 as 250
            // and -35, while Y 400 is copied unchanged.
            ASSERT_TRUE(mirrorToPartner(from));
            const ArmorSlot& t = util_ItemInfo::armor(to);
            EXPECT_EQ(t.ID, 12345) << p.name << " from " << from;
            EXPECT_EQ(t.colorType, 3);
            EXPECT_EQ(t.Scale, 1.2f);
            EXPECT_EQ(t.ScaleW, 0.9f);
            EXPECT_EQ(t.X, 250);
            EXPECT_EQ(t.Y, 400);
            EXPECT_EQ(t.rotate, -35);
            EXPECT_EQ(t.Color2, Color::rgb255(10, 200, 30));
            EXPECT_EQ(util_ItemInfo::armor(from).X, -250) << "the edited side stays as it is";
        }
    }
}

TEST_F(LinkedPairsTest, AnUnturnedPartOnTheCentreLineMirrorsToPositiveZero) {
    // -0.0 would dump as "-0.0" and make a symmetric pair read differently.
    ArmorSlot s;
    s.X = 0;
    s.rotate = 0;
    const ArmorSlot m = mirrored(s);
    // An equality check would miss this, because -0.0 == 0.0 in floating point; only the sign bit
    // tells them apart.
    EXPECT_FALSE(std::signbit(m.X));
    EXPECT_FALSE(std::signbit(m.rotate));
}

TEST_F(LinkedPairsTest, ASlotWithoutAPartnerChangesNothing) {
    const DesignSnapshot before = util_ItemInfo::snapshot();
    for (int32_t code : {1, 2, 11, 12, 100, 200}) EXPECT_FALSE(mirrorToPartner(code)) << "code " << code;
    EXPECT_TRUE(util_ItemInfo::matches(before));
}

TEST_F(LinkedPairsTest, LinksAreKeptPerPairAndEitherSideNamesThePair) {
    LinkedPairs links;
    for (const auto& p : kPairs) EXPECT_FALSE(links.linked(p.left) || links.linked(p.right)) << "off by default";
    // Either side's code works for setting and for asking, so setting 8 must also show on 7 and
    // leave the other four pairs off.
    links.setLinked(8, true); // the right elbow links the elbows
    for (const auto& p : kPairs) {
        const bool elbows = p.left == 7;
        EXPECT_EQ(links.linked(p.left), elbows) << p.name;
        EXPECT_EQ(links.linked(p.right), elbows) << p.name;
    }
    links.setLinked(7, false);
    EXPECT_FALSE(links.linked(8));
    // Without a partner there is no pair to hold the link, so the call is ignored and linked stays
    // false.
    links.setLinked(1, true); // the chest has no partner
    EXPECT_FALSE(links.linked(1));
}

} // namespace
