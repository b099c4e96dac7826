// The key-value preference store: int32 and string values under string keys.
// Writes stay in memory until save(), which replaces one JSON file in the
// data directory atomically.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/data_dir.h"

namespace brastel {

class PrefStore {
public:
    static constexpr std::string_view kFileName = "prefs.json";
    // A damaged file is kept as prefs.json.damaged-1, -2, … (the first free).
    static constexpr std::string_view kDamagedInfix = ".damaged-";
    // The file holds a few dozen small values (a usual one is well under a
    // kilobyte, the server's strings included); a larger one is damage.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    // Reads the file at once; a missing or damaged file gives an empty store
    // (the damaged file is kept aside as prefs.json.damaged-<n> for recovery).
    // A file that is not a regular one, is larger than kMaxFileBytes or
    // cannot be read counts as damaged.
    explicit PrefStore(const DataDir& dir);
    // An in-memory store that never touches disk unless attach() is called.
    PrefStore() = default;

    int32_t getInt(std::string_view key, int32_t def = 0) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setInt(std::string_view key, int32_t value);
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void clear();

    // Makes every write so far durable. False when the file cannot be written;
    // the values stay in memory either way.
    [[nodiscard]] bool save();
    // save() for values the app does without until the next save succeeds
    // (counters, times, flags that a later run sets again): a failure is
    // logged with `what`, which stays in memory only.
    void saveOrWarn(std::string_view what);

    // The name the file was kept under when this store found it damaged
    // (empty when it was not): what a damaged file still holds may help.
    const std::string& setAsideAs() const { return m_setAsideAs; }

    // Serialised form, for tests and the headless state dump.
    std::string toJson() const;

private:
    using Value = std::variant<int32_t, std::string>;
    void load();

    const DataDir* m_dir = nullptr;
    std::map<std::string, Value, std::less<>> m_values;
    std::string m_setAsideAs;
};

} // namespace brastel
