// The languages of the app's texts. Every text a user can see is written in
// English in the code and passed through tr(), which looks it up in the
// gettext catalogue of the chosen language (domain "brastel"); the English
// text is the message id, so English needs no catalogue and is shown exactly
// as written. Texts in constant tables are marked with N_() where they stand
// and translated with tr() where they are shown.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Marks a text for the catalogue without translating it (tables of texts).
#define N_(text) text

namespace brastel::i18n {

struct Language {
    std::string_view code; // the catalogue's folder name: "ja"
    std::string_view name; // the language's own name for itself: "日本語"
};

// Every language the app speaks, English first (the texts of the code).
inline constexpr Language kLanguages[] = {
    {"en", "English"}, {"ja", "日本語"}, {"es", "Español"}, {"fr", "Français"}, {"de", "Deutsch"},
};

// Whether `code` is one of kLanguages.
bool isSupported(std::string_view code);

// The supported language a locale value names ("de_DE.UTF-8" → "de",
// "ja_JP" → "ja", a LANGUAGE list "pt:fr" → "fr"); empty when it names
// none of them ("C", "POSIX", "pt_BR", "").
std::string languageOfLocale(std::string_view value);

// The language of the environment, read as gettext reads it: LANGUAGE (a
// list, used when any of its entries is supported), then the first of
// LC_ALL, LC_MESSAGES and LANG that is set. English when none is supported.
std::string languageFromEnvironment();

// Chooses the language tr() answers in, reading catalogues from
// localeDir()/<code>/LC_MESSAGES/brastel.mo. English (or a code that is not
// supported, or a catalogue that is missing) shows the texts of the code.
// Views already built keep their texts: a scene shows a new language when it
// is built again.
void setLanguage(std::string_view code);

// The folder of catalogues: defaultLocaleDir() until setLocaleDir names one.
void setLocaleDir(std::filesystem::path dir);
const std::filesystem::path& localeDir();

// The language tr() answers in ("en" until setLanguage chooses another).
const std::string& language();

// Every translation (msgstr) of the chosen language's catalogue, read from
// its compiled file, the header entry left out; empty in English or when the
// catalogue cannot be read.
std::vector<std::string> catalogueTranslations();

// The folder of catalogues beside the running binary: the installed one
// (<prefix>/share/locale beside <prefix>/bin) when it holds Brastel's
// catalogues, else the build tree's.
std::filesystem::path localeDirBeside(const std::filesystem::path& binaryDir);
std::filesystem::path defaultLocaleDir();

} // namespace brastel::i18n

namespace brastel {

// The text `english` in the chosen language; `english` itself in English or
// when the catalogue lacks it.
const char* tr(const char* english);
std::string tr(std::string_view english);

// Fills the places "{1}", "{2}", … of a translated text with `values`, in
// that order, so each language puts the values where its grammar wants them.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values);

} // namespace brastel
