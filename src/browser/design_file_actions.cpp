#include "browser/design_file_actions.h"

#include "platform/log.h"
#include "storage/save_data.h"

namespace brastel {
namespace {

std::string designs(int n) { return std::to_string(n) + (n == 1 ? " design" : " designs"); }

// "N added, M already saved, K did not fit", leaving out the zeros.
std::string addedText(const AddReport& r) {
    std::string out = designs(r.added) + " added";
    if (r.alreadyPresent > 0) out += ",\n" + std::to_string(r.alreadyPresent) + " already saved";
    if (r.didNotFit > 0) {
        out += ",\n" + std::to_string(r.didNotFit) + " did not fit (up to " +
               std::to_string(util_SaveData::MAXSaveCnt) + " designs)";
    }
    return out + ".";
}

DesignFileOutcome failed(std::string message) { return {false, std::move(message), std::nullopt}; }

} // namespace

std::string_view actionLabel(DesignFileAction action) {
    switch (action) {
    case DesignFileAction::ExportDesign: return "Export design…";
    case DesignFileAction::ImportDesign: return "Import design…";
    case DesignFileAction::Backup: return "Back up all designs…";
    case DesignFileAction::Restore: return "Restore from backup…";
    }
    return "";
}

std::string_view actionHandlerName(DesignFileAction action) {
    switch (action) {
    case DesignFileAction::ExportDesign: return "onExportDesign";
    case DesignFileAction::ImportDesign: return "onImportDesign";
    case DesignFileAction::Backup: return "onBackup";
    case DesignFileAction::Restore: return "onRestore";
    }
    return "";
}

bool actionWrites(DesignFileAction action) {
    return action == DesignFileAction::ExportDesign || action == DesignFileAction::Backup;
}

std::string_view suggestedFileName(DesignFileAction action) {
    return action == DesignFileAction::Backup || action == DesignFileAction::Restore ? "brastel-backup.brastel"
                                                                                      : "design.brastel";
}

DesignFileOutcome runDesignFileAction(DesignFileAction action, std::filesystem::path path,
                                      const std::optional<saveItemInfo>& design) {
    if (path.empty()) return failed("No file was chosen.\nNothing changed.");
    if (actionWrites(action) && !path.has_extension()) path += std::string(kDesignFileExtension);
    const std::string name = path.filename().string();
    switch (action) {
    case DesignFileAction::ExportDesign: {
        const DesignFileError e = design ? util_SaveData::exportDesign(path, *design) : util_SaveData::exportDesign(path);
        if (e != DesignFileError::None) return failed(std::string(to_string(e)));
        return {true, "Design exported to\n" + path.string(), std::nullopt};
    }
    case DesignFileAction::Backup: {
        const int count = int(util_SaveData::g_saveItemInfoArr.size());
        if (count == 0) return failed("There are no saved designs\nto back up yet.");
        const DesignFileError e = util_SaveData::backup(path);
        if (e != DesignFileError::None) return failed(std::string(to_string(e)));
        return {true, designs(count) + " backed up to\n" + path.string(), std::nullopt};
    }
    case DesignFileAction::ImportDesign: {
        DesignFileContent content = readDesignFile(path, DesignFileKind::Design);
        if (!content.ok()) {
            logWarning("cannot import " + path.string() + ": " + content.detail);
            return failed(std::string(to_string(content.error)));
        }
        return {true, "Design imported from " + name + ".\nSave keeps it with your designs.",
                std::move(content.designs.front())};
    }
    case DesignFileAction::Restore: {
        const util_SaveData::RestoreResult r = util_SaveData::restore(path);
        if (r.error != DesignFileError::None) return failed(std::string(to_string(r.error)));
        if (!r.added.saved) return failed("The restored designs could not be saved:\nnothing was added.");
        return {true, "Restored from " + name + ":\n" + addedText(r.added), std::nullopt};
    }
    }
    return failed("Nothing changed.");
}

DesignFileOutcome recoverDesigns(std::span<const SetAsideFile> files, std::span<const std::vector<size_t>> chosen) {
    AddReport total;
    int wanted = 0;
    for (size_t i = 0; i < files.size() && i < chosen.size(); ++i) {
        if (chosen[i].empty()) continue;
        wanted += int(chosen[i].size());
        const AddReport r = util_SaveData::recoverSetAside(files[i], chosen[i]);
        if (!r.saved) return failed("The recovered designs could not be saved:\nnothing more was added.");
        total.added += r.added;
        total.alreadyPresent += r.alreadyPresent;
        total.didNotFit += r.didNotFit;
    }
    if (wanted == 0) return failed("Choose the designs to recover first:\ntap them to tick them.");
    const std::string where = total.added == 1 ? "It is" : "They are";
    return {true, addedText(total) + (total.added > 0 ? "\n" + where + " with your saved designs now." : ""),
            std::nullopt};
}

} // namespace brastel
