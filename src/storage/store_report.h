// What the local store did on its own that the user should hear of: which
// generation of the save files loaded, how many designs that restored, and
// which files were set aside and where. A value the UI turns into a message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brastel {

struct StoreReport {
    enum class Loaded {
        FirstStart, // no store yet: an empty one was created
        Current,    // the save files loaded as they are
        Previous,   // the current pair was damaged; the generation before it loaded
        Nothing,    // no consistent pair was found; the designs are not in the list
    };
    Loaded loaded = Loaded::FirstStart;
    // Designs in the list after start-up.
    int restoredDesigns = 0;
    // The preferences had lost the store's first-start time; it came from the
    // copy beside the save files and was written back.
    bool preferencesRestored = false;
    // Where the store's files are, and the names of the files set aside
    // (kept for "Recover set-aside designs") since the report was last taken.
    std::filesystem::path directory;
    std::vector<std::string> setAside;
    // Housekeeping at start-up, for the log: leftovers of interrupted writes
    // removed, and set-aside files removed once recovered and old.
    int removedTempFiles = 0;
    int removedRecoveredFiles = 0;

    // Whether the user is to be told something: an older generation loaded,
    // designs did not load, or files were set aside.
    bool needsNotice() const {
        return loaded == Loaded::Previous || loaded == Loaded::Nothing || !setAside.empty();
    }
};

// What adding designs to the store (restore, recovery) did. Designs go to
// free places after the saved ones, in order; none is overwritten.
struct AddReport {
    int added = 0;
    // Equal to a saved design not already matched by an earlier one, so
    // restoring the same backup twice adds nothing the second time.
    int alreadyPresent = 0;
    // Left out because the store was full.
    int didNotFit = 0;
    // False when the save files could not be written: nothing was added.
    bool saved = true;
};

} // namespace brastel
