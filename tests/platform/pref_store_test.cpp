// The preference file survives a value that is not UTF-8 (a device identity
// handed out by a server): the bad bytes are replaced, everything else kept.
#include "platform/pref_store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

namespace brastel {
namespace {

TEST(PrefStore, NonUtf8StringIsWrittenReplacedNotThrown) {
    const auto root = std::filesystem::path(::testing::TempDir()) / "pref_store_non_utf8";
    std::filesystem::remove_all(root);
    DataDir dir(root);
    PrefStore prefs(dir);
    prefs.setString("var_01_UUID", "ab\xff\xfe" "cd");
    prefs.setInt("strKeyTtrEnd", 1);
    std::string text;
    ASSERT_NO_THROW(text = prefs.toJson());
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["var_01_UUID"], "ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd");
    EXPECT_EQ(doc["strKeyTtrEnd"], 1);
    ASSERT_TRUE(prefs.save());
    PrefStore reread(dir);
    EXPECT_EQ(reread.getInt("strKeyTtrEnd"), 1);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace brastel
