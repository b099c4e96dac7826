// The command line of `brastel`. main() only parses these and starts the loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/render_backend.h"

namespace brastel {

struct AppOptions {
    bool help = false;
    std::optional<std::filesystem::path> settingsFile;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    bool headless = false;
    // The smallest window: the canvas is fitted to the screen, and below a
    // third of it (360 x 640) the editor's smallest words drop under 11 px.
    static constexpr ui::IntSize kMinSize{360, 640};
    ui::IntSize size{540, 960};
    // "-" reads the script from standard input.
    std::optional<std::string> script;
    std::optional<int64_t> clock; // local unix seconds the clock starts at
    std::optional<std::filesystem::path> openPicture; // --open: a picture's design for the editor
    // A design link ("brastel://d/<infoNo>", as the desktop hands one over):
    // the shared design to offer once the editor shows.
    std::optional<std::string> openLink;
    // --lang: the language of the texts, over the stored choice and the
    // environment ("en", "ja", "es", "fr", "de").
    std::optional<std::string> language;
};

// The options, or a message naming the bad argument.
struct ParsedOptions {
    AppOptions options;
    std::string error; // empty when the command line was fine
};
ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string helpText();

// Where artwork is read from without --assets, found from where the running
// binary is, so an installed or relocated tree finds its own: the installed
// layout (<prefix>/share/brastel/assets beside <prefix>/bin) first, then the
// build tree's asset folder.
std::filesystem::path defaultAssetDir();
std::filesystem::path assetDirBeside(const std::filesystem::path& binaryDir);

// "540x960" → {540, 960}; nullopt for anything else (or sizes outside 64..8192).
std::optional<ui::IntSize> parseSize(std::string_view text);

} // namespace brastel
