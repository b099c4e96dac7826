// The process-wide handles to the outside world. main() fills them once; tests
// and the headless driver hand in fakes (a FakeClock, a temp data directory).
// Scene code reaches them through here or through its context, never through
// globals of its own.
#pragma once

#include "platform/clock.h"
#include "platform/data_dir.h"
#include "platform/pref_store.h"

namespace brastel {

struct Services {
    Clock* clock = nullptr;
    PrefStore* prefs = nullptr;
    DataDir* dataDir = nullptr;
};

Services& services();

// Owns a complete set of services rooted in one directory, with a fake clock.
// Installs itself into services() while alive; used by tests and tools.
class ScopedServices {
public:
    explicit ScopedServices(std::filesystem::path root, int64_t clockStart = 1700000000);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

    FakeClock& clock() { return m_clock; }
    DataDir& dataDir() { return m_dir; }
    PrefStore& prefs() { return m_prefs; }
    // Re-reads the preference file, as a restarted app would.
    void reloadPrefs();

private:
    FakeClock m_clock;
    DataDir m_dir;
    PrefStore m_prefs;
    Services m_previous;
};

} // namespace brastel
