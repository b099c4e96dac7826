/*
 * Keeps the design being edited in one JSON file of the data directory and loads it back, guarded
 * by a kind, a version and an MD5. Dumping and record conversion work only on the process-wide
 * live design of util_ItemInfo, so both directions put a snapshot in its place, read the result
 * and restore the previous one. Loading therefore returns the design without making it live, and
 * nothing else may use the live design meanwhile.
 */
#include "storage/editing_design.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/md5.h"
#include "storage/design_record.h"
#include "storage/record_check.h"

namespace brastel {
namespace {

constexpr std::string_view kKind = "editing";
// A live design with 60 jewels is some 30 kB; anything far larger is not ours.
constexpr size_t kMaxEditingBytes = size_t(1) << 20;

std::string checkOf(const std::string& designText) {
    return md5Hex({kKind, std::to_string(kEditingDesignVersion), designText});
}

// The snapshot as the state dump writes the live design.
nlohmann::json dumpOf(const DesignSnapshot& design) {
    const DesignSnapshot live = util_ItemInfo::snapshot();
    util_ItemInfo::restore(design);
    nlohmann::json j = util_ItemInfo::dumpState();
    util_ItemInfo::restore(live);
    return j;
}

} // namespace

bool writeEditingDesign(const DataDir& dir, const DesignSnapshot& design) {
    const std::string text = dumpOf(design).dump();
    nlohmann::json file = {{"brastelFile", kKind}, {"version", kEditingDesignVersion}, {"check", checkOf(text)}};
    // The reader hashes a fresh dump of this value, so it must print as the same text. Parsing the
    // hashed text ensures that, for example for a non-finite number, which dumps as null.
    file["design"] = nlohmann::json::parse(text);
    return dir.writeText(kEditingDesignFile, file.dump());
}

EditingDesign readEditingDesign(const DataDir& dir) {
    EditingDesign out;
    if (!dir.exists(kEditingDesignFile)) return out;
    // Moving the file aside keeps the next write from replacing it, and the next read then finds
    // no file instead of failing again.
    auto unreadable = [&](std::string why) {
        out.outcome = EditingLoad::Unreadable;
        out.detail = std::move(why);
        const std::string aside = std::string(kEditingDesignFile) + ".unreadable";
        if (!dir.rename(kEditingDesignFile, aside)) out.detail += "; it could not be moved aside either";
        return out;
    };
    const std::optional<std::string> text = dir.readText(kEditingDesignFile, kMaxEditingBytes);
    if (!text) return unreadable("it cannot be read or is far too large");
    // With exceptions off, a syntax error gives a discarded value, which is not an object.
    const nlohmann::json file = nlohmann::json::parse(*text, nullptr, false);
    if (!file.is_object() || file.value("brastelFile", "") != kKind) return unreadable("it is not a kept design");
    if (!file.contains("version") || !file["version"].is_number_integer() ||
        file["version"].get<int>() != kEditingDesignVersion)
        return unreadable("it was written by another version of the app");
    // On a const object operator[] needs the key to exist, so the contains tests must come first.
    if (!file.contains("design") || !file.contains("check") || !file["check"].is_string() ||
        file["check"].get<std::string>() != checkOf(file["design"].dump()))
        return unreadable("it is damaged (its check does not match)");
    std::optional<DesignSnapshot> design = util_ItemInfo::snapshotFromState(file["design"]);
    if (!design) return unreadable("a field of the design is missing or of the wrong kind");

    // The same check as every record that comes in: a design the editors
    // made passes unchanged and keeps its exact numbers; one they could not
    // make comes back mended.
    const DesignSnapshot live = util_ItemInfo::snapshot();
    util_ItemInfo::restore(*design);
    saveItemInfo record = recordFromLiveDesign();
    const RecordCheckReport report = checkRecord(record);
    util_ItemInfo::restore(live);
    if (report.changed()) {
        util_ItemInfo::restore(*design);
        // Applied on top of the file's design, so that what a record does not hold, such as alpha
        // channels, keeps the file's values.
        applyRecordFields(record);
        design->armor = util_ItemInfo::snapshot().armor;
        design->layers = util_ItemInfo::snapshot().layers;
        design->faces = util_ItemInfo::snapshot().faces;
        util_ItemInfo::restore(live);
        std::vector<structJewel> jewels;
        int32_t j = 0;
        // The checked record must not hold more jewels than the file did, since j indexes the old
        // list.
        for (const saveJewelInfo& stored : record.jewels()) {
            // The kept jewels' identities stay distinct: each takes one of the
            // identities the file held.
            jewels.push_back(jewelFromRecord(stored, j, design->jewels[size_t(j)].itemAddID));
            ++j;
        }
        // Replaced only now, because the loop reads identities from the old list. With identities
        // 7, 9 and 12 and two jewels kept, the new ones get 7 and 9.
        design->jewels = std::move(jewels);
        out.detail = "held values the editors cannot make; loaded as: " + report.describe();
    }
    // A mended design counts as loaded too; its detail is then not empty.
    out.outcome = EditingLoad::Loaded;
    out.design = std::move(*design);
    return out;
}

bool removeEditingDesign(const DataDir& dir) { return !dir.exists(kEditingDesignFile) || dir.remove(kEditingDesignFile); }

} // namespace brastel
