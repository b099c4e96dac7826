// Choosing the language: from a locale's value, the environment and the
// catalogues of the build tree; and the places a translation fills.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/i18n.h"

using namespace brastel;

namespace {

// Sets an environment variable for one scope (nullptr unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) setenv(m_name, m_old->c_str(), 1);
        else unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(Language, OfALocaleValue) {
    struct Case {
        const char* value;
        const char* want;
    } cases[] = {
        {"de_DE.UTF-8", "de"}, {"ja_JP", "ja"},   {"fr", "fr"},        {"es_MX.utf8@x", "es"},
        {"en_GB.UTF-8", "en"}, {"pt_BR:fr", "fr"}, {"pt:nl", ""},      {"C", ""},
        {"POSIX", ""},         {"", ""},           {"C.UTF-8", ""},    {"dee", ""},
        {":ja", "ja"},
    };
    for (const Case& c : cases) EXPECT_EQ(i18n::languageOfLocale(c.value), c.want) << "value: \"" << c.value << '"';
}

TEST(Language, FromTheEnvironmentInGettextsOrder) {
    struct Case {
        const char *language, *lcAll, *lcMessages, *lang;
        const char* want;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr"},
        {nullptr, "es_ES.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "es"},
        {"ja:de", "es_ES.UTF-8", nullptr, nullptr, "ja"},
        // A LANGUAGE list with nothing the app speaks gives way to the locale.
        {"pt_BR:nl", nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        // The first locale variable set decides, even in a language the app
        // does not speak: then English.
        {nullptr, "pt_BR.UTF-8", nullptr, "de_DE.UTF-8", "en"},
        {nullptr, "", nullptr, "de_DE.UTF-8", "de"},
        {nullptr, "C", nullptr, "de_DE.UTF-8", "en"},
    };
    for (const Case& c : cases) {
        ScopedEnv a("LANGUAGE", c.language), b("LC_ALL", c.lcAll), d("LC_MESSAGES", c.lcMessages), e("LANG", c.lang);
        EXPECT_EQ(i18n::languageFromEnvironment(), c.want)
            << "LANGUAGE=" << (c.language ? c.language : "-") << " LC_ALL=" << (c.lcAll ? c.lcAll : "-")
            << " LC_MESSAGES=" << (c.lcMessages ? c.lcMessages : "-") << " LANG=" << (c.lang ? c.lang : "-");
    }
}

TEST(Language, TranslatesThroughTheBuiltCatalogues) {
    ScopedEnv keep("LANGUAGE", nullptr);
    i18n::setLocaleDir(BRASTEL_TEST_LOCALE_DIR);
    struct Case {
        const char* code;
        const char* want; // "Language" in it
    } cases[] = {{"de", "Sprache"}, {"ja", "言語"}, {"fr", "Langue"}, {"es", "Idioma"}, {"en", "Language"}};
    for (const Case& c : cases) {
        i18n::setLanguage(c.code);
        EXPECT_EQ(i18n::language(), c.code);
        EXPECT_STREQ(tr("Language"), c.want) << c.code;
        // A text no catalogue has shows as written.
        EXPECT_STREQ(tr("no such text in any catalogue"), "no such text in any catalogue") << c.code;
    }
    // A language the app does not speak, or whose catalogue is missing, is English.
    i18n::setLanguage("pt");
    EXPECT_EQ(i18n::language(), "en");
    i18n::setLocaleDir(std::string(BRASTEL_TEST_LOCALE_DIR) + "/missing");
    i18n::setLanguage("de");
    EXPECT_EQ(i18n::language(), "en");
    EXPECT_STREQ(tr("Language"), "Language");
    i18n::setLocaleDir(BRASTEL_TEST_LOCALE_DIR);
    i18n::setLanguage("en");
}

TEST(Language, FillPutsValuesInTheirPlaces) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* want;
    } cases[] = {
        {"{1} of {2}", {"3", "90"}, "3 of 90"},
        {"{2} の {1}", {"3", "90"}, "90 の 3"},
        {"{1}{1}", {"ab"}, "abab"},
        {"no places", {"x"}, "no places"},
        {"{3} is not given", {"a"}, "{3} is not given"},
        {"{x} {", {"a"}, "{x} {"},
    };
    for (const Case& c : cases) EXPECT_EQ(fill(c.text, c.values), c.want) << "text: " << c.text;
}
