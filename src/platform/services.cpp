/*
 * Keeps one process-wide Services record that a ScopedServices swaps for its own and puts back on
 * destruction, so nested scopes must end in reverse order.
 */
#include "platform/services.h"

namespace brastel {

Services& services() {
    static Services s;
    return s;
}

ScopedServices::ScopedServices(std::filesystem::path root, int64_t clockStart)
    : m_clock(clockStart), m_dir((std::filesystem::create_directories(root), root)), m_prefs(m_dir),
      m_previous(services()) {
    services() = Services{&m_clock, &m_prefs, &m_dir};
}

ScopedServices::~ScopedServices() { services() = m_previous; }

void ScopedServices::reloadPrefs() {
    // Assigning in place keeps the address of m_prefs, so pointers already handed out stay valid.
    m_prefs = PrefStore(m_dir);
    services().prefs = &m_prefs;
}

} // namespace brastel
