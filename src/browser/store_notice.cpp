/*
 * Turns the store's start-up report into a title, a message and a list of kept files. How the
 * designs were loaded picks the title and the first sentence; the set-aside files, if there are
 * any, then add a second paragraph and fill `where`. With nothing set aside, `where` stays empty.
 */
#include "browser/store_notice.h"

namespace brastel {
namespace {

std::string designs(int n) { return std::to_string(n) + (n == 1 ? " design" : " designs"); }

} // namespace

std::optional<StoreNotice> storeNotice(const StoreReport& report) {
    if (!report.needsNotice()) return std::nullopt;
    StoreNotice notice;
    switch (report.loaded) {
    case StoreReport::Loaded::Previous:
        notice.title = "Your last save was damaged";
        notice.message = "The copy from the save before it was loaded: " + designs(report.restoredDesigns) +
                         " restored.";
        break;
    case StoreReport::Loaded::Nothing:
        notice.title = "Your saved designs could not be read";
        notice.message = "No intact copy was found, so the list is empty.";
        break;
    // Both cases share a text that presents the load as successful, with the damaged copy as a
    // side matter.
    case StoreReport::Loaded::Current:
    case StoreReport::Loaded::FirstStart:
        notice.title = "A damaged copy was set aside";
        notice.message = "Your saved designs loaded: " + designs(report.restoredDesigns) + ".";
        break;
    }
    if (!report.setAside.empty()) {
        notice.message += "\n\nThe damaged copy is kept, and \"Recover designs\" brings back what it still holds.";
        // The folder is named once and the file names follow on lines of their own.
        notice.where = "Kept in " + report.directory.string() + " as";
        for (const std::string& name : report.setAside) {
            // The check file goes with its save file; naming the save file says where both are.
            if (name.starts_with("FILENAME_CHK")) continue;
            notice.where += "\n" + name;
        }
    }
    return notice;
}

} // namespace brastel
