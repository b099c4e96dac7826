// PNG files the app writes and reads back: rows streamed into libpng (so a
// picture larger than memory comfortably holds is never held whole), text
// chunks before the pixels, and a reader that checks the whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brastel {

enum class PngChannels { Rgb, Rgba };
enum class PngFilter { None, Sub, Up, Paeth, Adaptive };

struct PngText {
    std::string keyword; // Latin-1, 1 to 79 characters
    std::string text;    // stored compressed (zTXt)
};

struct PngOptions {
    PngChannels channels = PngChannels::Rgba;
    // zlib level: 1 keeps a full-screen capture well inside a frame's budget
    // (bench/capture); the pictures are a few per cent larger than at 6.
    int zlibLevel = 1;
    // The row filter: Sub alone is cheap and does well on flat artwork;
    // Adaptive lets libpng try each filter on every row (slower).
    PngFilter filter = PngFilter::Sub;
    // zlib's strategy (Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE).
    int zlibStrategy = 0;
    std::vector<PngText> texts;
};

// Writes a PNG of width × height pixels row by row into `path`. The rows go
// to "<path>.part", which is renamed onto `path` only by a successful
// finish(), so a file under the final name is always complete.
class PngWriter {
public:
    PngWriter();
    ~PngWriter(); // an unfinished file is removed
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    [[nodiscard]] bool open(const std::filesystem::path& path, int width, int height, const PngOptions& options,
              std::string* error = nullptr);
    // `count` rows of width RGBA pixels (4 bytes each), `stride` bytes apart,
    // top row first; the alpha byte is dropped for PngChannels::Rgb.
    [[nodiscard]] bool writeRows(const uint8_t* rgba, int count, size_t stride, std::string* error = nullptr);
    [[nodiscard]] bool finish(std::string* error = nullptr);
    int rowsWritten() const;

private:
    struct State;
    std::unique_ptr<State> m;
};

// The whole image at once (rows top first, RGBA).
bool writePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgba,
              const PngOptions& options, std::string* error = nullptr);

// The same, as the bytes of a PNG file in memory; nullopt (and `error`)
// when it cannot be encoded.
std::optional<std::string> encodePng(int width, int height, const uint8_t* rgba, const PngOptions& options,
                                     std::string* error = nullptr);

enum class PngReadError { None, CannotRead, NotPng, Damaged, TooLarge };

struct PngContent {
    PngReadError error = PngReadError::None;
    std::string detail; // libpng's own words, for the log
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<PngText> texts;
    // Filled only when asked for: rows top first, RGBA.
    std::vector<uint8_t> rgba;
    bool ok() const { return error == PngReadError::None; }
    std::optional<std::string> text(std::string_view keyword) const;
};

enum class PngPixels { Skip, Keep };

// Reads every chunk and row (each row's checksum and the end are checked,
// so a truncated or altered file is Damaged); the pixels are decoded one row
// at a time and kept only with PngPixels::Keep. Files over `maxBytes` and
// text chunks over `maxTextBytes` are refused unread.
PngContent readPng(const std::filesystem::path& path, PngPixels pixels = PngPixels::Skip,
                   size_t maxBytes = size_t(256) << 20, size_t maxTextBytes = size_t(16) << 20);

// The picture scaled down to at most `maxSide` pixels on its longer side
// (never up), each pixel the alpha-weighted average of the pixels it covers,
// in `rgba` with `width` and `height` the thumbnail's; decoded a row at a
// time, so a large picture costs only the thumbnail's memory. The file is
// checked as readPng checks it.
PngContent readPngThumbnail(const std::filesystem::path& path, int maxSide, size_t maxBytes = size_t(256) << 20);

// A cheap test that a PNG is complete: the file starts with the signature and
// ends with the IEND chunk, and is at least as long as the smallest PNG.
bool looksLikeCompletePng(const std::filesystem::path& path);

} // namespace brastel
