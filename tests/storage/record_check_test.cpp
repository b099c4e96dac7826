// The check of loaded records: bad values in, what loads out; designs the
// editors made pass unchanged; and every load path runs the check.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "core/step_rules.h"
#include "platform/md5.h"
#include "storage/design_file.h"
#include "storage/design_record.h"
#include "storage/record_check.h"
#include "storage/save_file_check.h"
#include "storage/save_file_writer.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

constexpr int32_t kFix = 100000; // one unit in fixed point

// A record as the editors make it: three jewels, every slot in range.
saveItemInfo goodRecord() {
    editLiveDesign(3);
    return recordFromLiveDesign();
}

int32_t* recordField(saveItemInfo& rec, std::string_view name) {
    for (const RecordField& f : recordFields()) {
        if (f.name == name) return &(rec.*f.member);
    }
    return nullptr;
}

// "jitemCnt", a record field, or "JW<j><field>" for a stored jewel.
void setField(saveItemInfo& rec, std::string_view name, int32_t value) {
    if (name == "jitemCnt") {
        rec.jitemCnt = value;
        return;
    }
    if (name.starts_with("JW")) {
        const size_t j = size_t(name[2] - '0');
        auto arr = std::make_shared<JewelArray>(*rec.structJewelArr);
        for (const JewelField& f : jewelFields()) {
            if (name.substr(3) == f.name) (*arr)[j].*f.member = value;
        }
        rec.structJewelArr = arr;
        return;
    }
    int32_t* field = recordField(rec, name);
    ASSERT_NE(field, nullptr) << name;
    *field = value;
}

int32_t getField(const saveItemInfo& rec, std::string_view name) {
    if (name == "jitemCnt") return rec.jitemCnt;
    if (name.starts_with("JW")) {
        const size_t j = size_t(name[2] - '0');
        for (const JewelField& f : jewelFields()) {
            if (name.substr(3) == f.name) return (*rec.structJewelArr)[j].*f.member;
        }
    }
    return *recordField(const_cast<saveItemInfo&>(rec), name);
}

} // namespace

TEST(RecordCheck, BadValuesLoadAsTheEditorsCanEditThem) {
    struct Case {
        const char* field;
        int32_t bad;
        int32_t loads;
    } cases[] = {
        // Parts outside the catalogue: the empty part, or the table's
        // default part where the table has no empty part.
        {"body1ID", 12345, 0},
        {"shoulderLID", -1, 0},
        {"headID", 80004, 80004}, // in the catalogue: kept
        {"bodyInn1ImgID", 999, 200000},
        {"hair2ImgID", 0, 310000},
        {"lipID", 12345, 400000},
        {"eyeID", 0, 410000},
        {"eyeBID", 420003, 420000},
        // Colour types: the nearest one the part's artwork has, 1 .. the
        // catalogue's colour type of the part (the empty part has one).
        {"body1colorType", 0, 1},
        {"bringRcolorType", 7, 1},
        {"lipcolorType", INT_MIN, 1},
        {"lipcolorType", 3, 2},           // lip 400000 has two layers
        {"headcolorType", 3, 2},          // head 80004 has two
        // Sizes: the editor's range and one step past it, with a step's room
        // for rounding (armour 0.05..2.5, face 0.2..2.0, step 0.02).
        {"body1Scale", 0, 1000},
        {"headScaleW", -6 * kFix, 1000},
        {"armLScale", INT_MAX, 254000},
        {"body2Scale", 250000, 250000},
        {"lipScale", 0, 16000},
        {"eyeBScaleW", 50 * kFix, 204000},
        // Positions: x ±800, y ±900, step 3 for armour and 0.5 for the face.
        {"shoulderLX", 2147480000, 806 * kFix},
        {"armRY", INT_MIN, -906 * kFix},
        {"eyeX", -5000 * kFix, -801 * kFix},
        {"lipY", 21474 * kFix, 901 * kFix},
        {"uarmRY", 899 * kFix, 899 * kFix},
        // Angles: whole turns taken off, which keeps the look.
        {"shoulderRrotate", 725 * kFix, 5 * kFix},
        {"elbowLrotate", -360 * kFix, 0},
        {"eyerotate", 359 * kFix, 359 * kFix},
        {"eyeBrotate", INT_MIN, INT_MIN % (360 * kFix)},
        // Colour channels 0..1.
        {"bodyColor_r", 150000, kFix},
        {"hair1Color_b", -1, 0},
        {"eyeColor4_g", 50000, 50000},
        // Jewels: size 0.1..6, position the reach of a drag, turns as above.
        {"JW0scale", 0, 6000},
        {"JW0scale", -6 * kFix, 6000},
        {"JW1scale", INT_MAX, 604000},
        {"JW0posX", 2147480000, 3000 * kFix},
        {"JW2posY", INT_MIN, -1120 * kFix},
        {"JW1posY", 2500 * kFix, 2500 * kFix},
        {"JW0rotate", 1000 * kFix, 280 * kFix},
        {"JW0itemColortype", 0, 1},
        {"JW2itemColor2_r", 3 * kFix, kFix},
        // The jewel count: 0..60, and only jewels that exist count.
        {"jitemCnt", -4, 0},
        {"jitemCnt", 70, 3},
        {"jitemCnt", 3, 3},
    };
    for (const Case& c : cases) {
        saveItemInfo rec = goodRecord();
        setField(rec, c.field, c.bad);
        const RecordCheckReport report = checkRecord(rec);
        EXPECT_EQ(getField(rec, c.field), c.loads) << c.field << " = " << c.bad;
        EXPECT_EQ(report.changed(), c.bad != c.loads) << c.field << " = " << c.bad;
        if (c.bad != c.loads && c.field != std::string_view("jitemCnt")) {
            ASSERT_EQ(report.changes.size(), 1u) << c.field << ": " << report.describe();
            EXPECT_EQ(report.changes[0].field, c.field);
            EXPECT_EQ(report.changes[0].was, c.bad);
            EXPECT_EQ(report.changes[0].now, c.loads);
        }
    }
}

// A colour type beyond the part's layers once drew the part from images
// that do not exist ("no artwork for armor/body1/10000_2"): a blank part.
TEST(RecordCheck, APartTakesTheNearestColourTypeItsArtworkHas) {
    struct Case {
        const char* idField;
        int32_t id; // catalogue colour type in the comment
        const char* typeField;
        int32_t stored, loads;
    } cases[] = {
        {"body1ID", 10000, "body1colorType", 2, 1},     // 1
        {"body1ID", 10000, "body1colorType", 3, 1},
        {"body1ID", 10002, "body1colorType", 3, 3},     // 3
        {"body1ID", 10002, "body1colorType", 1, 1},     // fewer layers all exist
        {"body1ID", 10001, "body1colorType", 3, 2},     // 2
        {"shoulderRID", 30002, "shoulderRcolorType", 3, 2},
        {"bringLID", 91000, "bringLcolorType", 3, 3},
        {"body2ID", 999999, "body2colorType", 3, 1},    // no such part: the empty one, 1
        {"lipID", 400002, "lipcolorType", 2, 1},        // 1
    };
    for (const Case& c : cases) {
        saveItemInfo rec = goodRecord();
        setField(rec, c.idField, c.id);
        setField(rec, c.typeField, c.stored);
        checkRecord(rec);
        EXPECT_EQ(getField(rec, c.typeField), c.loads) << c.idField << " " << c.id << ", " << c.typeField << " " << c.stored;
    }
}

TEST(RecordCheck, AJewelOutsideTheJewelTableIsDroppedAndTheOthersMoveUp) {
    saveItemInfo rec = goodRecord();
    const saveJewelInfo first = rec.jewels()[0], third = rec.jewels()[2];
    const auto storedBefore = rec.structJewelArr;
    setField(rec, "JW1itemID", 999999);
    const RecordCheckReport report = checkRecord(rec);
    EXPECT_EQ(report.droppedJewels, 1);
    EXPECT_EQ(report.describe(), "JW1itemID 999999 -> 0 (dropped), jitemCnt 3 -> 2");
    ASSERT_EQ(rec.jitemCnt, 2);
    EXPECT_EQ(rec.jewels()[0], first);
    EXPECT_EQ(rec.jewels()[1], third);
    EXPECT_EQ((*rec.structJewelArr)[2], saveJewelInfo{}); // unused entries stay zero
    EXPECT_EQ(storedBefore->at(1).itemID, 100001) << "a copy's jewels are never changed";
}

// The limits are the editors' own: however often a button is pressed, what
// it makes passes the check unchanged.
TEST(RecordCheck, WhatTheEditorsMakePassesUnchanged) {
    const Step steps[] = {Step::Zoom,  Step::Pann,  Step::ZoomW,      Step::PannW, Step::Up,
                          Step::Down,  Step::Left,  Step::Right,      Step::RotateLeft, Step::RotateRight};
    for (Step step : steps) {
        editLiveDesign(60);
        for (int press = 0; press < 400; ++press) {
            for (int code = 1; code <= 14; ++code) applyStepRule(step, kPartEditorSteps, util_ItemInfo::armor(code));
            for (int code = ItemType::mouth; code <= ItemType::eyeB; ++code) {
                applyStepRule(step, kFaceEditorSteps, util_ItemInfo::face(code));
            }
        }
        for (structJewel& j : util_ItemInfo::g_listJewel) {
            for (int press = 0; press < 400; ++press) {
                j.scale = (step == Step::Zoom) ? (j.scale < kJewelSteps.scaleMax ? j.scale + kJewelSteps.scaleStep : j.scale)
                                               : (j.scale > kJewelSteps.scaleMin ? j.scale - kJewelSteps.scaleStep : j.scale);
                j.rotate = rotateStep(j.rotate, step == Step::RotateLeft ? -kJewelSteps.turnStep : kJewelSteps.turnStep);
            }
        }
        saveItemInfo rec = recordFromLiveDesign();
        const RecordCheckReport report = checkRecord(rec);
        EXPECT_FALSE(report.changed()) << int(step) << ": " << report.describe();
    }
}

class RecordCheckOnLoad : public StoreTest {
protected:
    // A record with a part, a jewel and a size out of range.
    static saveItemInfo badRecord() {
        saveItemInfo rec = goodRecord();
        setField(rec, "body1ID", 12345);
        setField(rec, "JW1itemID", 999999);
        setField(rec, "JW0scale", -6 * kFix);
        setField(rec, "shoulderLX", 2147480000);
        return rec;
    }
    static void expectChecked(const saveItemInfo& rec) {
        EXPECT_EQ(rec.body1ID, 0);
        EXPECT_EQ(rec.jitemCnt, 2);
        EXPECT_EQ(rec.jewels()[0].scale, 6000);
        EXPECT_EQ(rec.shoulderLX, 806 * kFix);
    }
};

TEST_F(RecordCheckOnLoad, TheSaveFileAndDesignFilesAreChecked) {
    // A save file whose check matches: the values are what the file says.
    const saveItemInfo bad = badRecord();
    const std::string text = writeSaveFileText(std::span(&bad, 1), 1700000000);
    writeFile(file(kSave), text);
    writeFile(file(kCheck), saveFileCheck(appSettings().SAVE_HASH, int32_t(kFirstStart), text));
    m_services->prefs().setInt("strKeyInitFile", 1);
    m_services->prefs().setInt("strKeyInitDataTime", int32_t(kFirstStart));
    ASSERT_TRUE(util_SaveData::initData());
    ASSERT_EQ(util_SaveData::g_saveItemInfoArr.size(), 1u);
    expectChecked(util_SaveData::g_saveItemInfoArr[0]);

    const fs::path design = m_root / "bad.brastel";
    ASSERT_EQ(writeDesignFile(design, DesignFileKind::Design, std::span(&bad, 1), 1700000000),
              DesignFileError::None);
    const DesignFileContent read = readDesignFile(design, DesignFileKind::Design);
    ASSERT_TRUE(read.ok());
    expectChecked(read.designs[0]);
}
