// The design record: how a design is stored, uploaded and listed. A flat value
// of named int32 fields plus a shared, immutable array of 60 jewels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "wire/record_fields.def"

struct saveJewelInfo {
    int32_t itemID = 0;
    int32_t itemColortype = 0;
    int32_t scale = 0;
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t rotate = 0;
    int32_t itemColor1_r = 0, itemColor1_g = 0, itemColor1_b = 0;
    int32_t itemColor2_r = 0, itemColor2_g = 0, itemColor2_b = 0;
    bool operator==(const saveJewelInfo&) const = default;
};

inline constexpr int kRecordJewelCount = 60;
using JewelArray = std::array<saveJewelInfo, kRecordJewelCount>;

struct saveItemInfo {
#define BRASTEL_DECLARE_FIELD(name, kind, live) int32_t name = 0;
    BRASTEL_RECORD_FIELDS(BRASTEL_DECLARE_FIELD)
#undef BRASTEL_DECLARE_FIELD

    int32_t goodCnt = 0;
    int64_t infoNo = 0;
    int32_t chkGood = 0;
    int32_t dlcnt = 0;
    int32_t jitemCnt = 0;
    // Shared between copies and never changed after the record is built;
    // entries from jitemCnt on are zero.
    std::shared_ptr<const JewelArray> structJewelArr = zeroJewels();

    static std::shared_ptr<const JewelArray> zeroJewels();
    // Jewels in use: the first min(jitemCnt, 60) entries.
    std::span<const saveJewelInfo> jewels() const;
    // Field values equal, jewels in use equal.
    bool sameDesign(const saveItemInfo& other) const;
};

enum class FieldKind { Int, Fixed };

struct RecordField {
    std::string_view name;
    FieldKind kind;
    int32_t saveItemInfo::*member;
};

struct JewelField {
    std::string_view name;
    FieldKind kind;
    int32_t saveJewelInfo::*member;
};

// How many fields the two lists in record_fields.def hold. Every stored save
// file and every peer carries exactly these, so a list that grows or shrinks
// by mistake stops the build.
#define BRASTEL_COUNT_FIELD(name, kind, live) +1
inline constexpr int kRecordFieldCount = 0 BRASTEL_RECORD_FIELDS(BRASTEL_COUNT_FIELD);
inline constexpr int kJewelFieldCount = 0 BRASTEL_JEWEL_FIELDS(BRASTEL_COUNT_FIELD);
#undef BRASTEL_COUNT_FIELD
static_assert(kRecordFieldCount == 284 && kJewelFieldCount == 12);

// The 284 design fields in declaration order.
std::span<const RecordField> recordFields();
// The twelve jewel fields in wire order (rotate before posX/posY).
std::span<const JewelField> jewelFields();
