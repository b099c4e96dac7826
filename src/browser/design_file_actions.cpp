/*
 * Turns a file action and a path into calls on the storage code and one message for the user.
 * runDesignFileAction() checks and completes the path, then does the action's own work;
 * recoverDesigns() adds up the reports of several set-aside files. Both word an AddReport through
 * addedText(), and their failures go through failed(). An imported design is not saved here: it
 * travels back in the outcome for the caller to use.
 */
#include "browser/design_file_actions.h"

#include "platform/i18n.h"
#include "platform/log.h"
#include "storage/save_data.h"

namespace brastel {
namespace {

// Only 1 takes the singular: 0 gives "0 designs".
std::string designs(int n) { return fill(n == 1 ? tr("{1} design") : tr("{1} designs"), {std::to_string(n)}); }

// "N added, M already saved, K did not fit", leaving out the zeros: one
// sentence per case, so each language words the list as a whole.
std::string addedText(const AddReport& r) {
    // `added` already carries its noun ("3 designs"), while the other three are bare numbers that
    // the sentences put words around.
    const std::string added = designs(r.added), present = std::to_string(r.alreadyPresent),
                      unfit = std::to_string(r.didNotFit), room = std::to_string(util_SaveData::MAXSaveCnt);
    // The case with both counts comes first, since either test below would match it too and drop
    // one count. With 3 added, 2 present and 0 unfit the next test matches: "3 designs added,\n2
    // already saved."
    if (r.alreadyPresent > 0 && r.didNotFit > 0)
        return fill(tr("{1} added,\n{2} already saved,\n{3} did not fit (up to {4} designs)."),
                    {added, present, unfit, room});
    if (r.alreadyPresent > 0) return fill(tr("{1} added,\n{2} already saved."), {added, present});
    if (r.didNotFit > 0) return fill(tr("{1} added,\n{2} did not fit (up to {3} designs)."), {added, unfit, room});
    // Also reached when nothing was added and both other counts are zero, which reads "0 designs
    // added."
    return fill(tr("{1} added."), {added});
}

// A failure's message, in the chosen language.
DesignFileOutcome failed(std::string_view message) { return {false, tr(message), std::nullopt}; }

} // namespace

std::string_view actionLabel(DesignFileAction action) {
    switch (action) {
    case DesignFileAction::ExportDesign: return N_("Export design…");
    case DesignFileAction::ImportDesign: return N_("Import design…");
    case DesignFileAction::Backup: return N_("Back up all designs…");
    case DesignFileAction::Restore: return N_("Restore from backup…");
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new action has no label.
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

// Backup and Restore share a name, so a restore proposes the file that a backup proposed.
std::string_view suggestedFileName(DesignFileAction action) {
    return action == DesignFileAction::Backup || action == DesignFileAction::Restore ? "brastel-backup.brastel"
                                                                                      : "design.brastel";
}

DesignFileOutcome runDesignFileAction(DesignFileAction action, std::filesystem::path path,
                                      const std::optional<saveItemInfo>& design) {
    // Stops before the extension is added, as an empty path would otherwise become a file name
    // made of the extension alone.
    if (path.empty()) return failed(N_("No file was chosen.\nNothing changed."));
    // Done before `name` is taken and before any writing, so the file and the messages agree:
    // "plans" gets the extension, "plans.txt" stays as typed. A path to read is used exactly as
    // given.
    if (actionWrites(action) && !path.has_extension()) path += std::string(kDesignFileExtension);
    const std::string name = path.filename().string();
    switch (action) {
    case DesignFileAction::ExportDesign: {
        const DesignFileError e = design ? util_SaveData::exportDesign(path, *design) : util_SaveData::exportDesign(path);
        if (e != DesignFileError::None) return failed(to_string(e));
        return {true, fill(tr("Design exported to\n{1}"), {path.string()}), std::nullopt};
    }
    case DesignFileAction::Backup: {
        const int count = int(util_SaveData::g_saveItemInfoArr.size());
        // Checked before backup() is called, so an empty list writes no file.
        if (count == 0) return failed(N_("There are no saved designs\nto back up yet."));
        const DesignFileError e = util_SaveData::backup(path);
        if (e != DesignFileError::None) return failed(to_string(e));
        return {true, fill(tr("{1} backed up to\n{2}"), {designs(count), path.string()}), std::nullopt};
    }
    case DesignFileAction::ImportDesign: {
        DesignFileContent content = readDesignFile(path, DesignFileKind::Design);
        // The technical detail goes to the log only; the user gets the general text for the error
        // code.
        if (!content.ok()) {
            logWarning("cannot import " + path.string() + ": " + content.detail);
            return failed(to_string(content.error));
        }
        // front() relies on a content that is ok() holding at least one design. The record is
        // moved out, so `content` must not be used after this.
        return {true, fill(tr("Design imported from {1}.\nSave keeps it with your designs."), {name}),
                std::move(content.designs.front())};
    }
    case DesignFileAction::Restore: {
        const util_SaveData::RestoreResult r = util_SaveData::restore(path);
        // Two separate failures: the first is an error from the restore itself, the second means
        // the designs could not be stored.
        if (r.error != DesignFileError::None) return failed(to_string(r.error));
        if (!r.added.saved) return failed(N_("The restored designs could not be saved:\nnothing was added."));
        return {true, fill(tr("Restored from {1}:\n{2}"), {name, addedText(r.added)}), std::nullopt};
    }
    }
    return failed(N_("Nothing changed."));
}

// Stops at the shorter of the two spans. `wanted` counts the ticked designs apart from the total,
// because ticked designs may all be saved already and add nothing.
DesignFileOutcome recoverDesigns(std::span<const SetAsideFile> files, std::span<const std::vector<size_t>> chosen) {
    AddReport total;
    int wanted = 0;
    for (size_t i = 0; i < files.size() && i < chosen.size(); ++i) {
        if (chosen[i].empty()) continue;
        wanted += int(chosen[i].size());
        const AddReport r = util_SaveData::recoverSetAside(files[i], chosen[i]);
        // Gives up at the first failed save. Designs added from earlier files are not taken back,
        // hence "nothing more" in the message.
        if (!r.saved) return failed(N_("The recovered designs could not be saved:\nnothing more was added."));
        total.added += r.added;
        total.alreadyPresent += r.alreadyPresent;
        total.didNotFit += r.didNotFit;
    }
    // No tick at all is a failure, while ticks that added nothing count as success and skip the
    // closing sentence. One new design and two already saved give "1 design added,\n2 already
    // saved.\nIt is with your saved designs now."
    if (wanted == 0) return failed(N_("Choose the designs to recover first:\ntap them to tick them."));
    if (total.added == 0) return {true, addedText(total), std::nullopt};
    return {true,
            fill(total.added == 1 ? tr("{1}\nIt is with your saved designs now.")
                                  : tr("{1}\nThey are with your saved designs now."),
                 {addedText(total)}),
            std::nullopt};
}

} // namespace brastel
