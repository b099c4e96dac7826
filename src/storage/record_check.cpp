// One table of rules over the record's fields, built once from the field
// table and the editors' limits, then applied field by field.
#include "storage/record_check.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "core/item_codes.h"
#include "core/item_info.h"
#include "core/item_sort.h"
#include "core/step_rules.h"
#include "platform/log.h"

namespace brastel {
namespace {

constexpr int32_t kFullTurn = 360 * 100000; // in fixed point
constexpr int32_t kColorTypeMin = 1, kColorTypeMax = 3;

struct FixedRange {
    int32_t lo, hi;
};

// A limit as the editors apply it: the button tests before it steps, so a
// value may end one step past the limit; as much again is allowed for the
// rounding of many single-precision sums.
FixedRange steppedRange(float lo, float hi, float step) {
    // Rounds instead of truncating: 0.7f widens to about 0.69999999, which a plain cast would turn
    // into 69999 instead of 70000.
    auto fixed = [](double v) { return int32_t(std::llround(v * 100000)); };
    // Widens each side by two steps: limits of 0.5 and 2 with a step of 0.1 would give 0.3 to 2.2,
    // stored as 30000 to 220000.
    return {fixed(double(lo) - 2 * double(step)), fixed(double(hi) + 2 * double(step))};
}

enum class Rule { PartId, ColorType, Range, Angle, Channel };

struct FieldRule {
    int32_t saveItemInfo::*member;
    Rule rule;
    int code = 0;       // PartId, ColorType: the slot whose table holds the part
    FixedRange range{}; // Range
    std::string_view name;
    // ColorType: the field holding the slot's part, checked before this one.
    int32_t saveItemInfo::*part = nullptr;
};

class RuleTable {
public:
    RuleTable() {
        for (int code = 1; code <= 14; ++code) {
            const std::string p = util_ItemInfo::armorName(code);
            const StepRules& r = kPartEditorSteps;
            add(p + "ID", Rule::PartId, code);
            addColorType(p + "colorType", code, p + "ID");
            addRange(p + "Scale", steppedRange(r.scaleMin, r.scaleMax, r.scaleStep));
            addRange(p + "ScaleW", steppedRange(r.scaleMin, r.scaleMax, r.scaleStep));
            addRange(p + "X", steppedRange(r.xMin, r.xMax, r.moveStep));
            addRange(p + "Y", steppedRange(r.yMin, r.yMax, r.moveStep));
            if (ItemType::isPaired(code)) add(p + "rotate", Rule::Angle);
        }
        for (int code = ItemType::inn1; code <= ItemType::hair2; ++code) {
            add(std::string(util_ItemInfo::layerName(code)) + "ImgID", Rule::PartId, code);
        }
        struct Face {
            int code;
            const char* prefix;
            bool colorType, x;
        };
        for (const Face& f : {Face{ItemType::mouth, "lip", true, false}, Face{ItemType::eye, "eye", false, true},
                              Face{ItemType::eyeB, "eyeB", false, true}}) {
            const std::string p = f.prefix;
            const StepRules& r = kFaceEditorSteps;
            add(p + "ID", Rule::PartId, f.code);
            if (f.colorType) addColorType(p + "colorType", f.code, p + "ID");
            addRange(p + "Scale", steppedRange(r.scaleMin, r.scaleMax, r.scaleStep));
            addRange(p + "ScaleW", steppedRange(r.scaleMin, r.scaleMax, r.scaleStep));
            if (f.x) addRange(p + "X", steppedRange(r.xMin, r.xMax, r.moveStep));
            addRange(p + "Y", steppedRange(r.yMin, r.yMax, r.moveStep));
            if (f.x) add(p + "rotate", Rule::Angle);
        }
        for (const RecordField& f : recordFields()) {
            if (f.name.ends_with("_r") || f.name.ends_with("_g") || f.name.ends_with("_b")) {
                m_rules.push_back({f.member, Rule::Channel, 0, {}, f.name});
            }
        }
    }
    std::span<const FieldRule> rules() const { return m_rules; }

private:
    void add(const std::string& name, Rule rule, int code = 0, FixedRange range = {}) {
        for (const RecordField& f : recordFields()) {
            if (f.name == name) {
                m_rules.push_back({f.member, rule, code, range, f.name});
                return;
            }
        }
        assert(false && "every rule names a record field");
    }
    void addRange(const std::string& name, FixedRange range) { add(name, Rule::Range, 0, range); }
    void addColorType(const std::string& name, int code, const std::string& partField) {
        add(name, Rule::ColorType, code);
        for (const RecordField& f : recordFields()) {
            if (f.name == partField) m_rules.back().part = f.member;
        }
        assert(m_rules.back().part && "a colour type names its part's field");
    }

    std::vector<FieldRule> m_rules;
};

const RuleTable& ruleTable() {
    static const RuleTable table;
    return table;
}

// The colour types a part's artwork has: its layers 1 .. the catalogue's
// colour type, each drawn by one colour button. A colour type beyond them
// would show an image that does not exist, so the part would be drawn blank.
FixedRange colorTypesOf(int code, int32_t partId) {
    const itemSortStr* part = code ? util_ItemSort::find(code, partId) : nullptr;
    const int32_t most = part ? std::clamp(part->ctype, kColorTypeMin, kColorTypeMax) : kColorTypeMax;
    return {kColorTypeMin, most};
}

// The value a rule lets through; equal to `v` when it is in range.
int32_t ruled(int32_t v, Rule rule, int code, FixedRange range) {
    switch (rule) {
    case Rule::PartId: {
        if (util_ItemSort::find(code, v)) return v;
        const std::span<const itemSortStr> table = util_ItemSort::tableFor(code);
        return table.empty() ? 0 : table.front().itemID;
    }
    case Rule::ColorType: return std::clamp(v, range.lo, range.hi); // the nearest the artwork has
    case Rule::Range: return std::clamp(v, range.lo, range.hi);
    case Rule::Angle: return v % kFullTurn;
    case Rule::Channel: return std::clamp(v, int32_t(0), int32_t(100000));
    }
    return v;
}

// The field's name is `prefix` + `name` ("JW3" + "scale" for a jewel).
void apply(int32_t& value, Rule rule, int code, FixedRange range, std::string_view prefix, std::string_view name,
           RecordCheckReport& report) {
    // An unchanged value must leave no entry: checkRecord compares the number of changes before
    // and after a jewel to see whether it was altered.
    const int32_t now = ruled(value, rule, code, range);
    if (now == value) return;
    report.changes.push_back({std::string(prefix) + std::string(name), value, now});
    value = now;
}

// The jewel limits in fixed point.
struct JewelRanges {
    FixedRange scale = steppedRange(kJewelSteps.scaleMin, kJewelSteps.scaleMax, kJewelSteps.scaleStep);
    FixedRange x = {int32_t(-kJewelDragReach * 100000), int32_t(kJewelDragReach * 100000)};
    // Steps go down to the box's strict bottom, drags only to the delete line.
    FixedRange y = {steppedRange(-kJewelSteps.posMaxY, 0, kJewelSteps.moveStep).lo,
                    int32_t(kJewelDragReach * 100000)};
};

// Checks jewel `stored` (its index in the stored array) in place; false when
// it is to be dropped.
bool checkJewel(saveJewelInfo& jewel, int stored, RecordCheckReport& report) {
    static const JewelRanges r;
    const std::string prefix = "JW" + std::to_string(stored);
    if (!util_ItemSort::find(ItemType::jewel, jewel.itemID)) {
        report.changes.push_back({prefix + "itemID", jewel.itemID, 0});
        ++report.droppedJewels;
        return false;
    }
    apply(jewel.itemColortype, Rule::ColorType, 0, colorTypesOf(0, 0), prefix, "itemColortype", report);
    apply(jewel.scale, Rule::Range, 0, r.scale, prefix, "scale", report);
    apply(jewel.rotate, Rule::Angle, 0, {}, prefix, "rotate", report);
    apply(jewel.posX, Rule::Range, 0, r.x, prefix, "posX", report);
    apply(jewel.posY, Rule::Range, 0, r.y, prefix, "posY", report);
    for (int32_t saveJewelInfo::*channel :
         {&saveJewelInfo::itemColor1_r, &saveJewelInfo::itemColor1_g, &saveJewelInfo::itemColor1_b,
          &saveJewelInfo::itemColor2_r, &saveJewelInfo::itemColor2_g, &saveJewelInfo::itemColor2_b}) {
        std::string_view name;
        for (const JewelField& f : jewelFields()) {
            if (f.member == channel) name = f.name;
        }
        apply(jewel.*channel, Rule::Channel, 0, {}, prefix, name, report);
    }
    return true;
}

} // namespace

std::string RecordCheckReport::describe() const {
    std::string out;
    for (const RecordChange& c : changes) {
        if (!out.empty()) out += ", ";
        out += c.field + " " + std::to_string(c.was) + " -> " + std::to_string(c.now);
        // Only the drop path in checkJewel records a JW change ending in itemID, so the name alone
        // identifies a dropped jewel.
        if (c.field.starts_with("JW") && c.field.ends_with("itemID")) out += " (dropped)";
    }
    return out;
}

RecordCheckReport checkRecord(saveItemInfo& record) {
    RecordCheckReport report;
    for (const FieldRule& rule : ruleTable().rules()) {
        // A part's colour type follows its (already checked) part.
        const FixedRange range = rule.part ? colorTypesOf(rule.code, record.*rule.part) : rule.range;
        apply(record.*rule.member, rule.rule, rule.code, range, "", rule.name, report);
    }

    const int32_t count = std::clamp(record.jitemCnt, int32_t(0), int32_t(kRecordJewelCount));
    // The stored array is shared and never changed: a new one is built only
    // when something in it has to change.
    auto jewels = std::make_shared<JewelArray>();
    int kept = 0;
    bool arrayChanged = false;
    const JewelArray& stored = *record.structJewelArr;
    for (int j = 0; j < kRecordJewelCount; ++j) {
        saveJewelInfo jewel = stored[size_t(j)];
        if (j >= count) {
            arrayChanged = arrayChanged || !(jewel == saveJewelInfo{});
            continue;
        }
        const size_t before = report.changes.size();
        if (checkJewel(jewel, j, report)) (*jewels)[size_t(kept++)] = jewel;
        arrayChanged = arrayChanged || report.changes.size() != before;
    }
    if (kept != record.jitemCnt) {
        report.changes.push_back({"jitemCnt", record.jitemCnt, kept});
        record.jitemCnt = kept;
    }
    if (arrayChanged) record.structJewelArr = std::move(jewels);
    return report;
}

int checkRecords(std::span<saveItemInfo> records, std::string_view source) {
    int changed = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const RecordCheckReport report = checkRecord(records[i]);
        if (!report.changed()) continue;
        ++changed;
        logWarning("design " + std::to_string(i + 1) + " of " + std::string(source) +
                   " held values the editors cannot make; loaded as: " + report.describe());
    }
    return changed;
}

} // namespace brastel
