/*
 * Turns the command line into options, finds the default artwork folder and builds the help text.
 * Parsing goes through the arguments once, left to right, and stops at the first bad one with a
 * message in the error field; options read before it stay set, so callers must look at the error
 * first. When an option is repeated, the last value wins. Paths are stored as given, without
 * checking that they exist.
 */
#include "app/app_options.h"


#include <charconv>
#include <system_error>

#include "app/headless_driver.h"
#include "platform/i18n.h"

namespace brastel {

namespace {

template <class T>
std::optional<T> parseNumber(std::string_view s) {
    T v{};
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text: "12px", " 12", "+12" and an empty string all give
    // nullopt, as does a value too large for T.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::optional<ui::IntSize> parseSize(std::string_view text) {
    // Splits at the first x, so in "540x960x2" the height part is "960x2", which fails to parse. A
    // capital X is not accepted.
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = parseNumber<int>(text.substr(0, x));
    auto h = parseNumber<int>(text.substr(x + 1));
    // Both limits are inclusive, and the missing values are tested first because the comparisons
    // read through the optionals.
    if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) return std::nullopt;
    return ui::IntSize{*w, *h};
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    AppOptions& o = out.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, which is how "-" reaches --script; it
        // also means "--data-dir --headless" names a folder called "--headless". Moving i on keeps
        // the loop from reading the value as an option. On nullopt the error is already set, so
        // the caller only has to return.
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                out.error = a + " needs " + what;
                return std::nullopt;
            }
            return args[++i];
        };
        // Parsing goes on after this, so "--help --bogus" still ends in an error.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--settings") {
            auto v = value("a settings file");
            if (!v) return out;
            o.settingsFile = *v;
        } else if (a == "--data-dir") {
            auto v = value("a directory");
            if (!v) return out;
            o.dataDir = *v;
        } else if (a == "--assets") {
            auto v = value("a directory");
            if (!v) return out;
            o.assetsDir = *v;
        } else if (a == "--size") {
            auto v = value("WIDTHxHEIGHT, e.g. 540x960");
            if (!v) return out;
            auto s = parseSize(*v);
            if (!s) {
                out.error = "--size " + *v + ": give WIDTHxHEIGHT with each side 64..8192, e.g. 540x960";
                return out;
            }
            // Narrower than the range of parseSize, and applied to headless frames as well:
            // 300x700 parses, but is refused here because 300 is below 360.
            if (s->w < AppOptions::kMinSize.w || s->h < AppOptions::kMinSize.h) {
                out.error = "--size " + *v + ": the smallest window is " + std::to_string(AppOptions::kMinSize.w) + "x" +
                            std::to_string(AppOptions::kMinSize.h) + " (smaller, its words are too small to read)";
                return out;
            }
            o.size = *s;
        } else if (a == "--script") {
            auto v = value("a script file, or - for standard input");
            if (!v) return out;
            o.script = *v;
        } else if (a == "--open") {
            auto v = value("a PNG picture saved by Brastel");
            if (!v) return out;
            o.openPicture = *v;
        } else if (a == "--lang") {
            auto v = value("a language code (en, ja, es, fr, de)");
            if (!v) return out;
            if (!i18n::isSupported(*v)) {
                out.error = "--lang " + *v + ": give one of en, ja, es, fr, de";
                return out;
            }
            o.language = *v;
        } else if (a == "--clock") {
            auto v = value("local unix seconds");
            if (!v) return out;
            auto t = parseNumber<int64_t>(*v);
            // Read as 64 bits, so 2147483648 parses and is then refused by the range, with the
            // same message as text that is no number.
            if (!t || *t < 0 || *t > 2147483647) {
                out.error = "--clock " + *v + ": give whole seconds since 1970 (0 .. 2147483647)";
                return out;
            }
            o.clock = *t;
        } else if (a.rfind("brastel:", 0) == 0) {
            // Checked when it is opened, so a bad link is said in the app.
            o.openLink = a;
        } else {
            // Also reached by a bare file name and by the "--size=540x960" form, since options are
            // matched as whole words with the value in the next argument.
            out.error = "unknown argument \"" + a + "\" (see --help)";
            return out;
        }
    }
    return out;
}

// Returns the first of the two candidates that is a directory. The paths are tidied as text only,
// so from /usr/bin a relative "../share/brastel/assets" becomes /usr/share/brastel/assets without
// following symlinks.
std::filesystem::path assetDirBeside(const std::filesystem::path& binaryDir) {
    std::error_code ec;
    for (const char* relative : {BRASTEL_ASSETS_FROM_INSTALLED_BINARY, BRASTEL_ASSETS_FROM_BUILT_BINARY}) {
        std::filesystem::path candidate = (binaryDir / relative).lexically_normal();
        // With the error code passed in, a missing or unreadable folder counts as false instead of
        // throwing, and the next candidate is tried.
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    // With neither folder there, the installed location is still returned, so the caller has a
    // path to name in its warning and must check that it exists.
    return (binaryDir / BRASTEL_ASSETS_FROM_INSTALLED_BINARY).lexically_normal();
}

std::filesystem::path defaultAssetDir() {
    std::error_code ec;
    // On Linux this link leads to the running executable itself, so the folder is right even when
    // the program was started through PATH or a symlink.
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the search starts from the current directory instead.
    return assetDirBeside(ec ? std::filesystem::current_path(ec) : binary.parent_path());
}

std::string helpText() {
    // A raw string, so line breaks and spacing are printed as they stand here. It is split in two
    // to insert the driver's own command list; "Exit status" follows that list directly, so the
    // list has to end with its own line break.
    return R"(brastel - dress a paper-doll knight, save designs and share them

Usage:
  brastel [--settings FILE] [--data-dir DIR] [--assets DIR] [--size WxH] [--open FILE.png] [--lang CODE] [LINK]
  brastel --headless --data-dir DIR [--script FILE|-] [--size WxH] [--clock UNIX] [--lang CODE] [LINK]

Options:
  --help            show this text and exit
  --settings FILE   read settings (server URL, links, salts) from FILE instead
                    of /etc/brastel/brastel.conf and then
                    $XDG_CONFIG_HOME/brastel/brastel.conf; BRASTEL_<NAME>
                    environment variables still override single values
  --data-dir DIR    keep designs and preferences in DIR (default:
                    $XDG_DATA_HOME/brastel or ~/.local/share/brastel)
  --assets DIR      read artwork PNGs from DIR (default: ../share/brastel/assets
                    beside the binary, or the build's asset folder)
  --size WxH        window size, or the headless frame size, in pixels
                    (default 540x960; the layout is made for 1080x1920)
  --open FILE.png   open the design a picture saved by Brastel carries, in
                    the editor once it is shown (after the title screen)
  --lang CODE       show the texts in this language: en, ja, es, fr or de
                    (default: the one chosen on the title screen, else the
                    environment's LANGUAGE, LC_ALL, LC_MESSAGES or LANG;
                    headless runs ignore the environment and speak English)
  LINK              brastel://d/<number>: the shared design to offer for
                    loading once the editor shows; when Brastel already
                    runs on the same data folder, the link is handed to it
  --headless        run without a window or sound device: the software
                    renderer, simulated time at 60 frames per second, and
                    commands from a script
  --script FILE|-   the headless script (default: - , standard input)
  --clock UNIX      start the wall clock at UNIX local seconds; headless it
                    then moves only with "wait" and "advance-clock", in a
                    window it runs on in real time

Headless commands (one per line, # starts a comment):
)" + HeadlessDriver::commandHelp() + R"(Exit status: 0 all commands passed, 1 an expectation or a command failed,
2 a line could not be understood, 3 the app could not start.
)";
}

} // namespace brastel
