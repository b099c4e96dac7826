/*
 * Keeps the app's current language and translates texts through gettext. Locale values are reduced
 * to a supported code, setLanguage() checks that the code has a catalogue and points gettext at
 * it, and tr() then answers from there. The language code and the catalogue folder are shared
 * static state: setLocaleDir() must come before setLanguage(), which hands the folder to gettext.
 * While the code is "en", tr() returns its argument without calling gettext.
 * catalogueTranslations() parses the compiled file itself.
 */
#include "platform/i18n.h"

#include <libintl.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/log.h"

extern "C" int _nl_msg_cat_cntr;

namespace {
// The gettext domain: the catalogues' file name, brastel.mo.
constexpr const char* kDomain = "brastel";
} // namespace

namespace brastel::i18n {

namespace {

std::string& current() {
    static std::string code = "en";
    return code;
}

} // namespace

bool isSupported(std::string_view code) {
    for (const Language& l : kLanguages)
        if (l.code == code) return true;
    return false;
}

std::string languageOfLocale(std::string_view value) {
    // Takes the list from the left and returns at the first supported entry: "pt_BR:fr" gives
    // "pt", which is rejected, then "fr". Without a colon the whole value is the one entry, and an
    // empty entry fails the test like an unknown one.
    while (!value.empty()) {
        const size_t colon = value.find(':');
        std::string_view entry = value.substr(0, colon);
        value = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
        // "de_DE.UTF-8@euro": the language is what precedes '_', '.' and '@'.
        const std::string_view code = entry.substr(0, entry.find_first_of("_.@"));
        if (isSupported(code)) return std::string(code);
    }
    return {};
}

std::string languageFromEnvironment() {
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string code = languageOfLocale(list);
        if (!code.empty()) return code;
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset, but the first one with a value decides even if it is
        // unsupported: LC_ALL=pt_BR with LANG=ja_JP gives "en", not "ja".
        if (!value || !*value) continue;
        std::string code = languageOfLocale(value);
        return code.empty() ? "en" : code;
    }
    return "en";
}

std::filesystem::path& chosenLocaleDir() {
    static std::filesystem::path dir;
    return dir;
}

void setLocaleDir(std::filesystem::path dir) { chosenLocaleDir() = std::move(dir); }

const std::filesystem::path& localeDir() {
    if (chosenLocaleDir().empty()) chosenLocaleDir() = defaultLocaleDir();
    return chosenLocaleDir();
}

void setLanguage(std::string_view code) {
    if (!isSupported(code) || code == "en") {
        current() = "en";
        return;
    }
    std::error_code ec;
    const std::filesystem::path mo = localeDir() / code / "LC_MESSAGES" / "brastel.mo";
    // gettext would fall back to the English ids without a word, so the file is looked for first
    // and its absence is logged.
    if (!std::filesystem::is_regular_file(mo, ec)) {
        logWarning("the texts stay in English: the catalogue " + mo.string() +
                   " is missing (build the brastel_catalogues target or install the package)");
        current() = "en";
        return;
    }
    bindtextdomain(kDomain, localeDir().c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    // gettext follows LANGUAGE only when the messages locale is not "C";
    // C.UTF-8 exists on every glibc system, whatever locales are installed.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // The change reaches the process environment: child processes started later inherit it by
    // default, and languageFromEnvironment() then returns this code.
    setenv("LANGUAGE", std::string(code).c_str(), 1);
    // The counter gettext's manual names for a change of LANGUAGE in a running
    // program: it makes gettext drop the translations it has looked up.
    ++_nl_msg_cat_cntr;
    current() = std::string(code);
}

const std::string& language() { return current(); }

std::vector<std::string> catalogueTranslations() {
    std::vector<std::string> out;
    if (current() == "en") return out;
    std::ifstream in(localeDir() / current() / "LC_MESSAGES" / "brastel.mo", std::ios::binary);
    const std::string mo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A compiled catalogue: a magic number that also tells the byte order,
    // a revision, the number of entries and the offsets of two tables of
    // (length, offset) pairs, the message ids' and the translations'.
    auto word = [&mo](size_t at, bool swap) -> std::optional<uint32_t> {
        // Each read is checked against the file size, so a truncated or missing file yields
        // nullopt instead of a read past the end.
        if (at + 4 > mo.size()) return std::nullopt;
        uint32_t w;
        std::memcpy(&w, mo.data() + at, 4);
        return swap ? __builtin_bswap32(w) : w;
    };
    const std::optional<uint32_t> magic = word(0, false);
    if (!magic || (*magic != 0x950412de && *magic != 0xde120495)) return out;
    const bool swap = *magic == 0xde120495;
    const std::optional<uint32_t> count = word(8, swap), ids = word(12, swap), table = word(16, swap);
    if (!count || !ids || !table) return out;
    for (uint32_t i = 0; i < *count; ++i) {
        // The header is the translation of the empty message id.
        if (word(*ids + 8 * size_t{i}, swap).value_or(0) == 0) continue;
        const std::optional<uint32_t> length = word(*table + 8 * size_t{i}, swap);
        const std::optional<uint32_t> offset = word(*table + 8 * size_t{i} + 4, swap);
        // A translation that reaches past the end of the file throws away the entries gathered so
        // far as well.
        if (!length || !offset || size_t{*offset} + *length > mo.size()) return {};
        out.emplace_back(mo, *offset, *length);
    }
    return out;
}

std::filesystem::path localeDirBeside(const std::filesystem::path& binaryDir) {
    std::error_code ec;
    for (const char* relative : {BRASTEL_LOCALE_FROM_INSTALLED_BINARY, BRASTEL_LOCALE_FROM_BUILT_BINARY}) {
        std::filesystem::path candidate = (binaryDir / relative).lexically_normal();
        // The Japanese catalogue stands for the whole set: a folder without it is passed over. If
        // neither folder has it, the installed location is returned although nothing was found
        // there.
        if (std::filesystem::is_regular_file(candidate / "ja" / "LC_MESSAGES" / "brastel.mo", ec)) return candidate;
    }
    return (binaryDir / BRASTEL_LOCALE_FROM_INSTALLED_BINARY).lexically_normal();
}

std::filesystem::path defaultLocaleDir() {
    std::error_code ec;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    return localeDirBeside(ec ? std::filesystem::current_path(ec) : binary.parent_path());
}

} // namespace brastel::i18n

namespace brastel {

const char* tr(const char* english) {
    // An empty text must not reach gettext, which answers it with the catalogue's header.
    if (!english || !*english || i18n::language() == "en") return english;
    return dgettext(kDomain, english);
}

std::string tr(std::string_view english) { return tr(std::string(english).c_str()); }

std::string fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a single digit from 1 to 9 between braces is a place: "{2} of {1}" with the values
        // "5" and "3" gives "3 of 5". "{0}", "{10}" or a number beyond the values is copied as it
        // stands, and inserted values are not scanned again.
        if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' && text[i + 2] == '}') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            if (n < values.size()) {
                out += *(values.begin() + n);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace brastel
