/*
 * Keeps integer and string preferences in a map and moves them to and from one JSON object on
 * disk. Construction with a directory loads the file once; after that the getters and setters
 * touch only the map. Saving serialises the whole map, so whatever load() did not take over is
 * absent from the next file written.
 */
#include "platform/pref_store.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace brastel {

// Only the address of `dir` is kept, so it must outlive the store.
PrefStore::PrefStore(const DataDir& dir) : m_dir(&dir) { load(); }

void PrefStore::load() {
    m_values.clear();
    const BoundedText read = m_dir->read(kFileName, kMaxFileBytes);
    if (read.error == ReadError::Missing || (read.ok() && read.text.empty())) return;
    // A failed read gives a null value and a failed parse a discarded one; neither is an object,
    // so one branch handles both.
    nlohmann::json doc =
        read.ok() ? nlohmann::json::parse(read.text, nullptr, /*allow_exceptions=*/false) : nlohmann::json();
    if (!doc.is_object()) {
        // Each damage keeps its own copy: an earlier one may hold values the
        // later lacks.
        std::string aside;
        // The empty name forces the first pass; with damaged-1 and damaged-2 present, the loop
        // ends at damaged-3.
        for (int n = 1; aside.empty() || m_dir->exists(aside); ++n) {
            aside = std::string(kFileName) + std::string(kDamagedInfix) + std::to_string(n);
        }
        if (m_dir->rename(kFileName, aside)) {
            m_setAsideAs = aside;
            logWarning("preferences file was damaged (" + std::string(read.ok() ? "not a JSON object" : to_string(read.error)) +
                       "); starting with defaults (old file kept as " + aside + ")");
        } else {
            logWarning("preferences file was damaged and cannot be moved aside; starting with defaults");
        }
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_number_integer()) {
            int64_t v = value.get<int64_t>();
            // 3000000000 does not fit an int32 and is dropped, not truncated, so getInt() gives
            // its default.
            if (v >= INT32_MIN && v <= INT32_MAX) m_values[key] = static_cast<int32_t>(v);
        } else if (value.is_string()) {
            m_values[key] = value.get<std::string>();
        }
    }
}

// A key holding a string also yields `def`, even though hasKey() is true for it.
int32_t PrefStore::getInt(std::string_view key, int32_t def) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return def;
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(def);
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

void PrefStore::setInt(std::string_view key, int32_t value) { m_values[std::string(key)] = value; }

void PrefStore::setString(std::string_view key, std::string_view value) {
    m_values[std::string(key)] = std::string(value);
}

bool PrefStore::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

void PrefStore::deleteKey(std::string_view key) {
    auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
}

void PrefStore::clear() { m_values.clear(); }

std::string PrefStore::toJson() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& entry : m_values) {
        // Each value is written as its own JSON type, which is how load() tells 5 from "5".
        std::visit([&](const auto& v) { doc[entry.first] = v; }, entry.second);
    }
    // A value that came from a server may hold bytes that are not UTF-8; they
    // are written as U+FFFD instead of losing the whole file to an exception.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool PrefStore::save() {
    // A store without a directory has nothing to write, which counts as success.
    if (!m_dir) return true;
    if (!m_dir->ensureExists()) return false;
    return m_dir->writeText(kFileName, toJson());
}

// save() fails only when m_dir is set, so the message can use it.
void PrefStore::saveOrWarn(std::string_view what) {
    if (!save())
        logWarning("cannot write the preferences to " + m_dir->pathOf(kFileName).string() + ": " + std::string(what) +
                   " is kept in memory only until a later save succeeds");
}

} // namespace brastel
