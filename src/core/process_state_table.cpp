/*
 * Keeps each holder's functions in one list, in the order added, and walks it for resets and dumps
 * alike.
 */
#include "core/process_state_table.h"

#include <cassert>
#include <utility>

#include <nlohmann/json.hpp>

namespace brastel {

void ProcessStateTable::add(std::string holder, Reset reset, Dump dump) {
    assert(reset && "a holder of process-wide state can be reset");
    m_holders.push_back({std::move(holder), reset, dump});
}

void ProcessStateTable::resetAll() const {
    for (const Holder& h : m_holders) h.reset();
}

nlohmann::json ProcessStateTable::dumpAll() const {
    nlohmann::json all = nlohmann::json::object();
    for (const Holder& h : m_holders) {
        // A holder without a dump function is still reset.
        if (!h.dump) continue;
        // Each holder fills its own object, so a name clash can be noticed before the merge;
        // written straight into the shared one, it would go unseen.
        nlohmann::json own = nlohmann::json::object();
        h.dump(own);
        for (auto& [key, value] : own.items()) {
            assert(!all.contains(key) && "two holders of process-wide state dump under one name");
            all[key] = std::move(value);
        }
    }
    return all;
}

std::vector<std::string> ProcessStateTable::holders() const {
    std::vector<std::string> names;
    names.reserve(m_holders.size());
    for (const Holder& h : m_holders) names.push_back(h.name);
    return names;
}

} // namespace brastel
