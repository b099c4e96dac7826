/*
 * Writes and reads PNG pictures through libpng, with RGBA rows on the caller's side in both
 * directions. PngWriter streams rows into a ".part" file: open(), then writeRows() until the
 * height is reached, then finish(), which renames the file into place; encodePng() runs the same
 * steps into memory. Reading goes through readPngWith(), which checks the file, and decode(),
 * which fills the picture or passes rows to a sink, as the thumbnail does. libpng's errors jump
 * back into small helpers that turn them into a false result.
 */
#include "platform/png_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_dir.h"

namespace brastel {

namespace {

constexpr size_t kSignatureBytes = 8;
// Signature, IHDR, one IDAT and IEND: nothing shorter is a PNG.
constexpr uintmax_t kSmallestPng = 67;
// Applied to both writing and reading. A full picture of this size takes 32768 × 32768 × 4 bytes =
// 4 GiB, just past what 32 bits can count, so byte sizes are computed in size_t.
constexpr int kMaxSide = 32768;

// libpng reports errors by longjmp to the setjmp of the call that is running;
// the message is kept here for the caller.
struct ErrorSink {
    std::string message;
};

// libpng requires that its error handler does not return, hence the jump. The libpng struct holds
// the sink's address, so the sink must stay in place for as long as that struct exists.
void onPngError(png_structp png, png_const_charp message) {
    if (auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png))) sink->message = message ? message : "";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void set(std::string* error, const std::string& text) {
    if (error) *error = text;
}

int filterMask(PngFilter filter) {
    switch (filter) {
    case PngFilter::None: return PNG_FILTER_NONE;
    case PngFilter::Sub: return PNG_FILTER_SUB;
    case PngFilter::Up: return PNG_FILTER_UP;
    case PngFilter::Paeth: return PNG_FILTER_PAETH;
    case PngFilter::Adaptive: return PNG_ALL_FILTERS;
    }
    return PNG_FILTER_SUB;
}

// The libpng calls of each step, each behind its own setjmp with nothing but
// plain values in its frame, so a longjmp out of libpng skips no destructor.
bool writeHeader(png_structp png, png_infop info, FILE* file, int width, int height, int type,
                 const PngOptions& options, png_text* texts, int textCount) {
    // setjmp returns 0 when it is called and non-zero when an error jumps back, so a failure in
    // the body comes out as false. Each helper sets the jump again because the frame of the
    // previous one is gone.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, options.zlibLevel);
    png_set_compression_strategy(png, options.zlibStrategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filterMask(options.filter));
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (textCount > 0) png_set_text(png, info, texts, textCount);
    png_write_info(png, info);
    // The rows come as RGBA; for RGB the fourth byte is the filler dropped.
    if (type == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0, PNG_FILLER_AFTER);
    return true;
}

bool writeRowsOf(png_structp png, const uint8_t* rgba, int count, size_t stride) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int r = 0; r < count; ++r) png_write_row(png, rgba + size_t(r) * stride);
    return true;
}

bool writeEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

// The options' text chunks, pointing into `options`: they must stay alive
// until png_write_info has copied them out.
std::vector<png_text> textChunks(const PngOptions& options) {
    std::vector<png_text> texts(options.texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i] = png_text{};
        texts[i].compression = PNG_TEXT_COMPRESSION_zTXt;
        texts[i].key = const_cast<char*>(options.texts[i].keyword.c_str());
        texts[i].text = const_cast<char*>(options.texts[i].text.data());
        texts[i].text_length = options.texts[i].text.size();
    }
    return texts;
}

int colourType(const PngOptions& options) {
    return options.channels == PngChannels::Rgba ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
}

} // namespace

struct PngWriter::State {
    ErrorSink sink;
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    std::filesystem::path path, part;
    int width = 0, height = 0, rows = 0;
    bool finished = false;
    bool failed = false;

    // Releases libpng's structs before the stream they write to, then deletes the partial file
    // unless finish() has renamed it. A writer dropped before that leaves the file at `path` as it
    // was.
    ~State() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
        if (!finished && !part.empty()) {
            std::error_code ec;
            std::filesystem::remove(part, ec);
        }
    }
};

PngWriter::PngWriter() = default;
PngWriter::~PngWriter() = default;

int PngWriter::rowsWritten() const { return m ? m->rows : 0; }

bool PngWriter::open(const std::filesystem::path& path, int width, int height, const PngOptions& options,
                     std::string* error) {
    // Replaces the state of an earlier open(), whose destructor deletes its unfinished partial
    // file.
    m = std::make_unique<State>();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        set(error, "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be written");
        return false;
    }
    m->path = path;
    m->part = path;
    m->part += ".part";
    m->width = width;
    m->height = height;
    // Written beside the target, so that the rename in finish() normally stays within one file
    // system and can replace the target in one step.
    m->file = std::fopen(m->part.c_str(), "wb");
    if (!m->file) {
        set(error, "cannot write " + m->part.string() + ": " + std::strerror(errno));
        return false;
    }
    m->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &m->sink, onPngError, onPngWarning);
    if (m->png) m->info = png_create_info_struct(m->png);
    if (!m->png || !m->info) {
        set(error, "cannot start the PNG encoder");
        return false;
    }
    std::vector<png_text> texts = textChunks(options);
    if (!writeHeader(m->png, m->info, m->file, width, height, colourType(options), options, texts.data(),
                     int(texts.size()))) {
        m->failed = true;
        set(error, "cannot encode the picture: " + m->sink.message);
        return false;
    }
    return true;
}

bool PngWriter::writeRows(const uint8_t* rgba, int count, size_t stride, std::string* error) {
    if (!m || !m->png || m->failed) {
        set(error, "the picture file is not open");
        return false;
    }
    // With a height of 100 and 60 rows written, a count of 50 is refused since 110 > 100. Nothing
    // has been written and `failed` stays false, so the caller can still send the 40 rows that
    // fit.
    if (count < 0 || m->rows + count > m->height) {
        set(error, "more rows than the picture has");
        return false;
    }
    if (!writeRowsOf(m->png, rgba, count, stride)) {
        // After a jump out of libpng the encoder cannot go on, so this flag bars further work in
        // writeRows() and finish().
        m->failed = true;
        set(error, "cannot encode the picture: " + m->sink.message);
        return false;
    }
    m->rows += count;
    return true;
}

bool PngWriter::finish(std::string* error) {
    if (!m || !m->png || m->failed) {
        set(error, "the picture file is not open");
        return false;
    }
    State& s = *m;
    if (s.rows != s.height) {
        set(error, "the picture is missing rows");
        return false;
    }
    if (!writeEnd(s.png, s.info)) {
        s.failed = true;
        set(error, "cannot encode the picture: " + s.sink.message);
        return false;
    }
    png_destroy_write_struct(&s.png, &s.info);
    // Both results matter: buffered bytes may fail to reach the disk only here or on closing, and
    // a partial file that lost bytes must not replace the picture.
    const bool flushed = std::fflush(s.file) == 0 && !std::ferror(s.file);
    const bool closed = std::fclose(s.file) == 0;
    s.file = nullptr;
    if (!flushed || !closed) {
        set(error, "cannot write " + s.part.string() + ": the disk may be full");
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(s.part, s.path, ec);
    if (ec) {
        set(error, "cannot put the picture in place at " + s.path.string() + ": " + ec.message());
        return false;
    }
    s.finished = true;
    return true;
}

bool writePng(const std::filesystem::path& path, int width, int height, const uint8_t* rgba,
              const PngOptions& options, std::string* error) {
    PngWriter w;
    // Each step runs only if the one before it worked. On failure `w` goes out of scope and
    // removes the partial file. The rows are taken as packed, width × 4 bytes apart.
    return w.open(path, width, height, options, error) && w.writeRows(rgba, height, size_t(width) * 4, error) &&
           w.finish(error);
}

std::optional<std::string> encodePng(int width, int height, const uint8_t* rgba, const PngOptions& options,
                                     std::string* error) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        set(error, "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels cannot be encoded");
        return std::nullopt;
    }
    // libpng writes to a stream; this one grows in memory.
    char* bytes = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&bytes, &size);
    if (!stream) {
        set(error, "cannot start the PNG encoder: out of memory");
        return std::nullopt;
    }
    ErrorSink sink;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_text> texts = textChunks(options);
    const bool encoded = png && info &&
                         writeHeader(png, info, stream, width, height, colourType(options), options,
                                     texts.data(), int(texts.size())) &&
                         writeRowsOf(png, rgba, height, size_t(width) * 4) && writeEnd(png, info);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    // `bytes` and `size` are settled only once the stream is flushed or closed, so the result is
    // copied after this. libpng's struct goes first, while its stream is still open.
    const bool closed = std::fclose(stream) == 0;
    std::optional<std::string> out;
    if (encoded && closed) out.emplace(bytes, size);
    else set(error, "cannot encode the picture: " + (sink.message.empty() ? std::string("out of memory") : sink.message));
    // open_memstream allocates the buffer with malloc and leaves it to the caller, also when
    // encoding failed.
    std::free(bytes);
    return out;
}

std::optional<std::string> PngContent::text(std::string_view keyword) const {
    for (const PngText& t : texts)
        if (t.keyword == keyword) return t.text;
    return std::nullopt;
}

namespace {

// Holds everything a read needs to release, on each way out of readPngWith(). `info` receives the
// chunks before the picture data, `end` those after it.
struct ReadState {
    ErrorSink sink;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    FILE* file = nullptr;
    std::vector<uint8_t> row;
    ~ReadState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
        if (file) std::fclose(file);
    }
};

void collectTexts(png_structp png, png_infop info, PngContent& out) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    for (int i = 0; i < count; ++i)
        out.texts.push_back({texts[i].key ? texts[i].key : "",
                             std::string(texts[i].text ? texts[i].text : "", texts[i].text_length)});
}

// `alpha`: whether the file itself has an alpha channel (the rows are read
// as RGBA either way).
bool readHeader(png_structp png, png_infop info, FILE* file, size_t maxTextBytes, int* passes, bool* alpha) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // readPngWith() has already consumed the signature, so libpng is told to go on after those 8
    // bytes.
    png_set_sig_bytes(png, int(kSignatureBytes));
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, maxTextBytes);
    // A damaged ancillary chunk (the design's text) is an error, not a
    // warning that drops the chunk: the caller must hear of it.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);
    *alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // These calls make the rows come out as 8-bit RGBA: palettes and small depths are expanded,
    // 16-bit samples cut to 8, grey spread to three channels, and alpha 255 added where there is
    // none. `alpha` is worked out before them, since after png_read_update_info() the info
    // describes the converted rows.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// A decoded row (RGBA) with its number, in the last pass over the rows, and
// the picture's size.
using RowSink = std::function<void(const uint8_t* row, int y, int width, int height)>;

// Each row lands at `out` + y × `step` (a step of 0 reuses one row, which
// `sink`, when given, sees once it is complete).
bool readRowsOf(png_structp png, png_infop end, uint8_t* out, size_t step, int width, int height, int passes,
                const RowSink* sink) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            uint8_t* row = out + step * size_t(y);
            png_read_row(png, row, nullptr);
            if (sink && pass == passes - 1) (*sink)(row, y, width, height);
        }
    // Reads on to IEND, so damage or truncation after the picture data also makes the read fail.
    png_read_end(png, end);
    return true;
}

bool decode(ReadState& s, PngContent& out, PngPixels pixels, size_t maxTextBytes, const RowSink* sink = nullptr) {
    int passes = 1;
    bool alpha = false;
    if (!readHeader(s.png, s.info, s.file, maxTextBytes, &passes, &alpha)) {
        out.error = PngReadError::Damaged;
        out.detail = s.sink.message;
        return false;
    }
    out.width = int(png_get_image_width(s.png, s.info));
    out.height = int(png_get_image_height(s.png, s.info));
    out.alpha = alpha;
    const size_t rowBytes = size_t(out.width) * 4;
    // libpng writes this many bytes into a row buffer, so a size other than width × 4 is refused
    // before a row is read.
    if (png_get_rowbytes(s.png, s.info) != rowBytes) {
        out.error = PngReadError::Damaged;
        out.detail = "unexpected row layout";
        return false;
    }
    uint8_t* rows = nullptr;
    size_t step = 0;
    if (pixels == PngPixels::Keep) {
        out.rgba.assign(rowBytes * size_t(out.height), 0);
        rows = out.rgba.data();
        step = rowBytes;
    } else {
        s.row.assign(rowBytes, 0);
        rows = s.row.data();
    }
    if (!readRowsOf(s.png, s.end, rows, step, out.width, out.height, passes, sink)) {
        out.error = PngReadError::Damaged;
        out.detail = s.sink.message;
        // Rows decoded before the damage are dropped, so an error does not come with half a
        // picture.
        out.rgba.clear();
        return false;
    }
    collectTexts(s.png, s.info, out);
    collectTexts(s.png, s.end, out);
    return true;
}

} // namespace

namespace {

PngContent readPngWith(const std::filesystem::path& path, PngPixels pixels, size_t maxBytes, size_t maxTextBytes,
                       const RowSink* sink) {
    PngContent out;
    ReadError why = ReadError::None;
    const int fd = openRegularFile(path, why);
    if (fd < 0) {
        out.error = PngReadError::CannotRead;
        out.detail = std::string(to_string(why));
        return out;
    }
    struct stat st {};
    // The size is asked of the open descriptor, not of the path, so the limit applies to the very
    // file that is read.
    if (::fstat(fd, &st) != 0 || uintmax_t(st.st_size) > maxBytes) {
        ::close(fd);
        out.error = PngReadError::TooLarge;
        return out;
    }
    ReadState s;
    // Once this succeeds the stream owns the descriptor and ReadState closes it; the exits before
    // that close it by hand.
    s.file = ::fdopen(fd, "rb");
    if (!s.file) {
        ::close(fd);
        out.error = PngReadError::CannotRead;
        out.detail = std::strerror(errno);
        return out;
    }
    uint8_t sig[kSignatureBytes];
    if (std::fread(sig, 1, kSignatureBytes, s.file) != kSignatureBytes || png_sig_cmp(sig, 0, kSignatureBytes) != 0) {
        out.error = PngReadError::NotPng;
        return out;
    }
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s.sink, onPngError, onPngWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (s.info) s.end = png_create_info_struct(s.png);
    if (!s.end) {
        out.error = PngReadError::CannotRead;
        out.detail = "cannot start the PNG decoder";
        return out;
    }
    decode(s, out, pixels, maxTextBytes, sink);
    return out;
}

} // namespace

PngContent readPng(const std::filesystem::path& path, PngPixels pixels, size_t maxBytes, size_t maxTextBytes) {
    return readPngWith(path, pixels, maxBytes, maxTextBytes, nullptr);
}

PngContent readPngThumbnail(const std::filesystem::path& path, int maxSide, size_t maxBytes) {
    // Each pixel of the thumbnail averages the box of the picture's pixels
    // that falls on it, its colours weighted by their alpha, as the rows
    // come: the whole picture is never held.
    int tw = 0, th = 0;
    // 64 bits are needed: 260 × 260 opaque white pixels in one box already sum to 67600 × 65025,
    // about 4.4 billion, which is beyond 32 bits.
    std::vector<uint64_t> sums; // r·a, g·a, b·a, a per thumbnail pixel
    std::vector<uint32_t> counts;
    const RowSink sink = [&](const uint8_t* row, int y, int w, int h) {
        if (tw == 0) {
            // Shrinks the longer side to maxSide and never enlarges: 4000 × 3000 with maxSide 256
            // gives k = 0.064 and a thumbnail of 256 × 192. The max(1, …) below serves thin
            // pictures: 10000 × 10 gives a height of 0.256, which rounds to 0 and is raised to 1.
            const double k = std::min(1.0, double(std::max(1, maxSide)) / double(std::max({w, h, 1})));
            tw = std::max(1, int(std::lround(w * k)));
            th = std::max(1, int(std::lround(h * k)));
            sums.assign(size_t(tw) * size_t(th) * 4, 0);
            counts.assign(size_t(tw) * size_t(th), 0);
        }
        const size_t ty = size_t(int64_t(y) * th / h);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            // Integer division maps the column and stays below tw because x < w: from 4000 to 256
            // columns, 0 to 15 go to column 0 and 3999 goes to 255.
            const size_t at = ty * size_t(tw) + size_t(int64_t(x) * tw / w);
            uint64_t* sum = &sums[at * 4];
            sum[0] += uint64_t(p[0]) * p[3];
            sum[1] += uint64_t(p[1]) * p[3];
            sum[2] += uint64_t(p[2]) * p[3];
            sum[3] += p[3];
            ++counts[at];
        }
    };
    PngContent out = readPngWith(path, PngPixels::Skip, maxBytes, size_t(16) << 20, &sink);
    if (!out.ok() || tw == 0) return out;
    out.width = tw;
    out.height = th;
    out.rgba.assign(size_t(tw) * size_t(th) * 4, 0);
    for (size_t i = 0; i < counts.size(); ++i) {
        const uint64_t* sum = &sums[i * 4];
        uint8_t* q = &out.rgba[i * 4];
        // Fully transparent pixels stay zero, which also avoids dividing by an alpha sum of zero.
        if (counts[i] == 0 || sum[3] == 0) continue;
        // Adding half the divisor rounds to the nearest value. An opaque red pixel averaged with a
        // transparent black one has a red sum of 65025 and an alpha sum of 255 over 2 pixels: red
        // is (65025 + 127) / 255 = 255 and alpha (255 + 1) / 2 = 128, so the red is not darkened.
        for (int c = 0; c < 3; ++c) q[c] = uint8_t((sum[c] + sum[3] / 2) / sum[3]);
        q[3] = uint8_t((sum[3] + counts[i] / 2) / counts[i]);
    }
    return out;
}

// Reads only the two ends of the file: one that was cut short lacks the IEND chunk at its end, and
// one with bytes appended fails as well. What lies between is not decoded, so true does not
// promise a readable picture.
bool looksLikeCompletePng(const std::filesystem::path& path) {
    static constexpr uint8_t kIend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ReadError why = ReadError::None;
    const int fd = openRegularFile(path, why);
    if (fd < 0) return false;
    struct stat st {};
    FILE* f = ::fstat(fd, &st) == 0 && uintmax_t(st.st_size) >= kSmallestPng ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        ::close(fd);
        return false;
    }
    uint8_t head[kSignatureBytes] = {}, tail[sizeof kIend] = {};
    const bool ok = std::fread(head, 1, sizeof head, f) == sizeof head &&
                    std::fseek(f, -long(sizeof tail), SEEK_END) == 0 && std::fread(tail, 1, sizeof tail, f) == sizeof tail;
    std::fclose(f);
    return ok && png_sig_cmp(head, 0, kSignatureBytes) == 0 && std::memcmp(tail, kIend, sizeof kIend) == 0;
}

} // namespace brastel
