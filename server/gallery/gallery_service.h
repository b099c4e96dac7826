// The public web side of the sharing server: a gallery of the shared
// designs in pages of 24, one page per design with its picture and the tags
// chat apps read, the pictures themselves and the design files, all under
// the base path and answered to GET. Pages come from the built-in
// templates; no script runs in them and no cookie is set. A design that
// reports hid answers 404 and a removed one 410, and neither is ever drawn.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/answer.h"
#include "server/answer_head.h"
#include "server/design_store.h"
#include "server/gallery/design_painter.h"
#include "server/gallery/picture_cache.h"

namespace brastel::server {

struct WebRequest {
    std::string_view target; // as the request line has it
    std::string_view path;  // the target without its query
    std::string_view query; // after the '?', may be empty
    std::string_view ifNoneMatch;
};

struct WebAnswer {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    Answer body;
};

// The answer in the form the front writes and the gallery keeps.
std::shared_ptr<const ReadyAnswer> readyAnswer(WebAnswer answer);

struct GallerySettings {
    std::string basePath = "/brastel/";
    // Scheme and authority the tags' absolute links start with
    // ("https://brastel.example.org"), never taken from a request.
    std::string publicUrl;
    std::filesystem::path assets;
    std::filesystem::path imageCache; // empty: pictures are kept in memory only
    size_t memoryBytes = size_t(64) << 20;
    uint64_t diskBytes = uint64_t(1) << 30;
    // How long a request waits for its picture to be drawn; within the
    // front's write time-out, so a busy painter costs a refusal, not a hang.
    std::chrono::milliseconds drawWait{4000};
    // Where pictures are drawn (by default on one thread of the painter's).
    DrawProcesses drawProcesses;
};

// Designs on one gallery page.
inline constexpr int kGalleryPageSize = 24;
// How long a made answer is given again to the same request: a crawler or a
// shared link's burst reads memory, and a like, a download or a report
// shows on the pages (and a design hidden by reports leaves them) within
// this time.
inline constexpr std::chrono::milliseconds kAnswerLife{1000};
// Once an answer's life is over, the first request for it makes it again on
// a worker while the others are still given the old one, for at most this
// long: so each answer is made once a second however many ask for it, and
// nothing is shown staler than kAnswerLife and this. A making that takes
// longer (a stalled database) sends every request to be made again.
inline constexpr std::chrono::milliseconds kRemakeGrace{250};
// Answers kept at most, and their bytes (pictures included, which the
// picture cache may hold as well); when either is full, those past their
// life go, else all.
inline constexpr size_t kKeptAnswers = 8192;
inline constexpr size_t kKeptAnswerBytes = size_t(32) << 20;

class GalleryService {
public:
    GalleryService(DesignStore& store, GallerySettings settings);

    // Whether `path` is one of the gallery's (so a GET of it comes here).
    bool handles(std::string_view path) const;
    std::shared_ptr<const ReadyAnswer> handle(const WebRequest& request);
    // The answer kept from the same request less than kAnswerLife ago,
    // without waiting on anything and without allocating (so an I/O thread
    // may ask for every request); null when there is none and handle() must
    // make it.
    std::shared_ptr<const ReadyAnswer> kept(const WebRequest& request);

    // Why pictures cannot be drawn, empty when they can (said at start-up).
    std::string startWarning() const;
    DesignPainter& painter() { return m_painter; }
    // The cache key of `design`'s picture at `size`: its content, the size
    // and the artwork it is drawn with.
    std::string pictureKey(const saveItemInfo& design, PictureSize size) const;

private:
    WebAnswer make(const WebRequest& request);
    WebAnswer galleryPage(std::string_view query);
    WebAnswer designPage(int64_t infoNo);
    WebAnswer picture(int64_t infoNo, std::string_view query, std::string_view ifNoneMatch);
    WebAnswer designFile(int64_t infoNo);
    WebAnswer styleSheet(std::string_view ifNoneMatch);
    // A page saying why there is nothing to show.
    WebAnswer message(int status, std::string_view heading, std::string_view text);
    // The answer for a design that is not listed (hidden, removed, unknown,
    // or the database failing), or nullopt when it is.
    std::optional<WebAnswer> notShown(const FoundDesign& found);
    std::shared_ptr<const std::string> drawnPicture(const saveItemInfo& design, PictureSize size,
                                                    const std::string& key, bool* busy);

    struct KeptAnswer {
        std::chrono::steady_clock::time_point until;
        std::shared_ptr<const ReadyAnswer> answer;
        std::string etag; // the picture's, answered 304 on a match
        std::shared_ptr<const ReadyAnswer> notModified;
        bool remaking = false; // past its life, and a request is making it again
    };
    void keep(const WebRequest& request, const std::shared_ptr<const ReadyAnswer>& answer, std::string etag);
    // Kept answers by the request's target, looked up by a view of it.
    struct TargetHash {
        using is_transparent = void;
        size_t operator()(std::string_view target) const { return std::hash<std::string_view>{}(target); }
    };

    DesignStore& m_store;
    const GallerySettings m_settings;
    const std::string m_artwork; // a fingerprint of the artwork folder
    DesignPainter m_painter;
    PictureCache m_cache;
    std::mutex m_drawingMutex;
    // Pictures being drawn, so that requests for the same one wait for one drawing.
    std::unordered_map<std::string, std::shared_future<std::shared_ptr<const std::string>>> m_drawing;
    std::mutex m_keptMutex;
    std::unordered_map<std::string, KeptAnswer, TargetHash, std::equal_to<>> m_kept;
    size_t m_keptBytes = 0;
};

} // namespace brastel::server
