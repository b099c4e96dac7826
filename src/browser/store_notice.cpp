/*
 * Turns the outcome of loading the store into the texts shown to the user. How the load ended
 * picks the title and message; a non-empty list of set-aside files then adds a paragraph and fills
 * in the place, which otherwise stays empty.
 */
#include "browser/store_notice.h"

#include "platform/i18n.h"

namespace brastel {
namespace {

// The count picks the wording before it is filled in: 1 gives "1 design", while 0 and 5 give "0
// designs" and "5 designs".
std::string designs(int n) { return fill(n == 1 ? tr("{1} design") : tr("{1} designs"), {std::to_string(n)}); }

} // namespace

std::optional<StoreNotice> storeNotice(const StoreReport& report) {
    if (!report.needsNotice()) return std::nullopt;
    StoreNotice notice;
    switch (report.loaded) {
    case StoreReport::Loaded::Previous:
        notice.title = N_("Your last save was damaged");
        notice.message = fill(tr("The copy from the save before it was loaded: {1} restored."),
                              {designs(report.restoredDesigns)});
        break;
    case StoreReport::Loaded::Nothing:
        notice.title = N_("Your saved designs could not be read");
        notice.message = tr("No intact copy was found, so the list is empty.");
        break;
    case StoreReport::Loaded::Current:
    case StoreReport::Loaded::FirstStart:
        notice.title = N_("A damaged copy was set aside");
        notice.message = fill(tr("Your saved designs loaded: {1}."), {designs(report.restoredDesigns)});
        break;
    }
    // Stands after the switch so that the paragraph can follow whichever message was chosen.
    if (!report.setAside.empty()) {
        // The button's name in the message is the button's own translation.
        notice.message += "\n\n" + fill(tr("The damaged copy is kept, and \"{1}\" brings back what it still holds."),
                                        {tr("Recover designs")});
        // The heading carries no name, since the loop puts each on its own line below.
        notice.where = fill(tr("Kept in {1} as"), {report.directory.string()});
        for (const std::string& name : report.setAside) {
            // The check file goes with its save file; naming the save file says where both are.
            if (name.starts_with("FILENAME_CHK")) continue;
            notice.where += "\n" + name;
        }
    }
    return notice;
}

} // namespace brastel
