/*
 * Writes and reads a small JSON text holding the first-start time and an MD5 check over salt and
 * time. The strict reader recomputes the check before returning a time, while the lenient one
 * searches the raw text and needs no valid JSON.
 */
#include "storage/store_init_file.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/md5.h"

namespace brastel {
namespace {

constexpr const char* kTimeKey = "strKeyInitDataTime";
constexpr const char* kCheckKey = "check";

std::string checkOf(std::string_view salt, int32_t initDataTime) {
    const std::string time = std::to_string(initDataTime);
    return md5Hex({salt, time});
}

} // namespace

std::string storeInitFileText(std::string_view salt, int32_t initDataTime) {
    nlohmann::ordered_json doc;
    doc[kTimeKey] = initDataTime;
    doc[kCheckKey] = checkOf(salt, initDataTime);
    return doc.dump();
}

std::optional<int32_t> parseStoreInitFile(std::string_view text, std::string_view salt) {
    // With exceptions off, malformed text yields a discarded value, which the object test below
    // turns into nullopt.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;
    auto time = doc.find(kTimeKey);
    auto check = doc.find(kCheckKey);
    if (time == doc.end() || check == doc.end() || !time->is_number_integer() || !check->is_string()) {
        return std::nullopt;
    }
    const int64_t value = time->get<int64_t>();
    // Tested before narrowing, since 4294967296 would otherwise become 0.
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    if (check->get<std::string>() != checkOf(salt, int32_t(value))) return std::nullopt;
    return int32_t(value);
}

std::optional<int32_t> uncheckedStoreInitTime(std::string_view text) {
    // The key must match with its colon directly behind it, as dump() without indentation writes
    // it.
    const std::string key = "\"" + std::string(kTimeKey) + "\":";
    const size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const char* from = text.data() + at + key.size();
    int32_t value = 0;
    auto [end, ec] = std::from_chars(from, text.data() + text.size(), value);
    if (ec != std::errc() || end == from) return std::nullopt;
    return value;
}

} // namespace brastel
