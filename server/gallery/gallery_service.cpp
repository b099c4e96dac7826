/*
 * Answers the web requests for the gallery: the listings, a design's page, picture and file, and
 * the style sheet. kept() returns an answer made before for the same target, or null, after which
 * handle() has the page made by make(), turns it into its ready form and offers it to keep().
 * Pictures take a longer way: a key made from the design names the bytes, which come from the
 * picture cache or from one drawing shared by the requests waiting for it. m_keptMutex guards the
 * kept answers and their byte count, m_drawingMutex the drawings under way; neither is held while
 * a page is made or a picture drawn.
 */
#include "server/gallery/gallery_service.h"

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <ctime>
#include <span>

#include "platform/md5.h"
#include "server/design_blob.h"
#include "server/gallery/gallery_templates.h"
#include "storage/design_file.h"

namespace brastel::server {

namespace fs = std::filesystem;
namespace mus = kainjow::mustache;

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
// One year, 365 * 86400 = 31536000 seconds, in which a browser may use its copy without asking
// again.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
// Counts change with every like and download: pages may be kept a minute.
constexpr const char* kPageCaching = "public, max-age=60";
// Pages show pictures and one style sheet of this server, nothing else.
constexpr const char* kPagePolicy =
    "default-src 'none'; img-src 'self'; style-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// Numbers up to 18 digits fit int64 whatever they are.
constexpr size_t kLongestNumber = 18;

// One order of the listing. `value` is the number the address carries as "mode", `tab` the short
// name in the page's switch, `heading` the title above the cards.
struct ModeName {
    protocol::ListMode mode;
    int value;
    const char* tab;
    const char* heading;
};
// The values must run 1, 2, 3 in the order of the rows: galleryPage() accepts a mode up to the
// size of this array and then reads row mode - 1.
constexpr ModeName kModes[] = {
    {protocol::ListMode::Newest, 1, "Newest", "The newest designs"},
    {protocol::ListMode::MostLiked, 2, "Most liked", "The most liked designs"},
    {protocol::ListMode::MostDownloaded, 3, "Most loaded", "The most loaded designs"},
};

// A positive decimal without sign or leading zero, as the pages write them.
std::optional<int64_t> positiveNumber(std::string_view text) {
    // Refusing a leading zero also refuses "0" itself, and gives each design a single spelling:
    // "d/7" is a page, "d/07" is not.
    if (text.empty() || text.size() > kLongestNumber || text[0] == '0') return std::nullopt;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // "120" goes 1, 12, 120. The length check above keeps this from overflowing, so it must
        // stay in front of the loop.
        n = n * 10 + (c - '0');
    }
    return n;
}

// The first value of `name` in a query; the pages' own links never escape
// anything, so an escaped value is simply not one of them.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    // Looking for "page" in "mode=2&page=3" compares "mode", drops the text through the "&", then
    // returns "3". The result points into `query` and lives no longer than it.
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        // A bare name without "=" counts as present with an empty value, which the callers refuse
        // with a 400 instead of falling back to the default.
        if (pair.substr(0, eq) == name) return eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// The header may list several tags or mark them weak, as in W/"a", "b", so the tag is searched for
// inside it. This needs `etag` to carry its quotes, or a part of a longer tag would match. An
// empty `etag` would match too; kept() rules that out by first checking that there is a
// notModified answer.
bool etagMatches(std::string_view ifNoneMatch, std::string_view etag) {
    if (ifNoneMatch.empty()) return false;
    if (ifNoneMatch == "*") return true;
    return ifNoneMatch.find(etag) != std::string_view::npos;
}

std::string plural(int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A fingerprint of the artwork: every picture's path and size. Pictures
// drawn with other artwork get other keys, so no cache serves them stale.
std::string artworkFingerprint(const fs::path& assets) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        lines.push_back(fs::relative(it->path(), assets, ec).generic_string() + " " +
                        std::to_string(it->file_size(ec)) + "\n");
    }
    // Directories are walked in no defined order, so without sorting the same artwork could give a
    // different fingerprint after a restart and every cached picture would miss.
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines) all += l;
    return md5Hex(all);
}

std::string dateText(int64_t unixTime, const char* format) {
    const std::time_t t = std::time_t(unixTime);
    std::tm tm{};
    // The date is in UTC, whatever the server's time zone. A time that cannot be converted, or
    // text that does not fit the buffer, gives an empty string.
    if (!gmtime_r(&t, &tm)) return {};
    char out[64];
    const size_t n = std::strftime(out, sizeof out, format, &tm);
    std::string text(out, n);
    // "%e" pads a day below ten with a space: " 5 March 2024" becomes "5 March 2024".
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return text;
}

mus::partial partialOf(const char* name) {
    // The lambda keeps only the pointer and runs while the page is rendered, so `name` has to live
    // until then; the callers pass string literals.
    return mus::partial([name] { return std::string(galleryTemplate(name)); });
}

// A page from its template: `data` plus the header's and footer's parts.
std::string render(const char* name, mus::data data, const std::string& base, int currentMode) {
    // `data` is a copy of its own, so these entries can be added without touching the caller's.
    // They are set last and replace entries of the same name.
    data.set("base", base);
    data.set("head", partialOf("head"));
    data.set("foot", partialOf("foot"));
    mus::data modes{mus::data::type::list};
    for (const ModeName& m : kModes) {
        mus::data tab;
        tab.set("mode", std::to_string(m.value));
        tab.set("name", m.tab);
        // Pages that are not a listing pass 0 as `currentMode`, which no row has, so no tab is
        // marked.
        tab.set("current", m.value == currentMode);
        modes.push_back(tab);
    }
    data.set("modes", modes);
    mus::mustache page{std::string(galleryTemplate(name))};
    return page.render(data);
}

WebAnswer htmlAnswer(int status, std::string html) {
    WebAnswer a;
    a.status = status;
    a.contentType = kHtml;
    // Only a 200 may be reused without asking. An error page is marked no-cache, so a browser does
    // not go on showing a passing 503.
    a.headers = {{"Cache-Control", status == 200 ? kPageCaching : "no-cache"},
                 {"Content-Security-Policy", kPagePolicy},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Referrer-Policy", "no-referrer"}};
    a.body = Answer(std::move(html));
    return a;
}

WebAnswer notModified(const std::string& etag) {
    WebAnswer a;
    a.status = 304;
    a.headers = {{"ETag", etag}, {"Cache-Control", kImmutable}};
    return a;
}

} // namespace

// Brings an answer into the form that is sent, with its header lines joined once. The result is
// shared and const, so one object can serve many requests at the same time and outlive its entry
// in m_kept.
std::shared_ptr<const ReadyAnswer> readyAnswer(WebAnswer answer) {
    auto ready = std::make_shared<ReadyAnswer>();
    ready->status = answer.status;
    ready->fields = fieldLines(answer.contentType, answer.headers);
    ready->body = std::move(answer.body);
    return ready;
}

// `settings` is moved from first, so everything after it reads m_settings, which must therefore be
// declared before the members built from it. The artwork's fingerprint is taken once here: artwork
// changed while the server runs does not change the picture keys until the next start.
GalleryService::GalleryService(DesignStore& store, GallerySettings settings)
    : m_store(store), m_settings(std::move(settings)), m_artwork(artworkFingerprint(m_settings.assets)),
      m_painter(m_settings.assets, 256, m_settings.drawProcesses, decodedArtworkFolder(m_settings.imageCache)),
      m_cache(m_settings.imageCache, m_settings.memoryBytes, m_settings.diskBytes) {}

// Joins the painter's and the cache's complaints with "; "; empty when neither has one.
std::string GalleryService::startWarning() const {
    std::string w = m_painter.startError();
    if (!m_cache.startWarning().empty()) w += (w.empty() ? "" : "; ") + m_cache.startWarning();
    return w;
}

// The base path must end in a slash, since the rest is compared without one: with "/b/",
// "/b/gallery" leaves "gallery". Anything under "d/" is claimed here, and make() answers 404 for
// what is no design's address.
bool GalleryService::handles(std::string_view path) const {
    const std::string& base = m_settings.basePath;
    if (path.size() <= base.size() || path.substr(0, base.size()) != base) return false;
    const std::string_view rest = path.substr(base.size());
    return rest == "gallery" || rest == "gallery.css" || rest.substr(0, 2) == "d/";
}

// Null means the caller has to make the answer with handle().
std::shared_ptr<const ReadyAnswer> GalleryService::kept(const WebRequest& request) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_keptMutex);
    auto at = m_kept.find(request.target);
    if (at == m_kept.end()) return nullptr;
    KeptAnswer& k = at->second;
    if (now >= k.until) {
        // The first request after the end of an entry's life gets null and remakes it, while the
        // others still get the old answer, so a popular page is not made many times at once. If no
        // new answer has replaced it when the grace is over, the old one is no longer served and
        // requests get null.
        if (now >= k.until + kRemakeGrace || !k.remaking) {
            // This request makes it again (keep() replaces the entry).
            k.remaking = true;
            return nullptr;
        }
    }
    // The target does not tell what copy a client holds, so an entry carries both the full answer
    // and the 304, and the choice is made for each request.
    if (k.notModified && etagMatches(request.ifNoneMatch, k.etag)) return k.notModified;
    return k.answer;
}

void GalleryService::keep(const WebRequest& request, const std::shared_ptr<const ReadyAnswer>& answer,
                          std::string etag) {
    // Only what a design's state decides; refusals of the request itself
    // and a database or a painter that failed are made again.
    const int status = answer->status;
    // A 304 is not kept either: it has no body and suits only a client that already holds the
    // tagged copy.
    if (status != 200 && status != 404 && status != 410) return;
    const size_t bytes = answer->body.size();
    // With this limit on one answer, the byte budget has room for at least 64 of them, and a
    // single large body cannot push out everything else.
    if (bytes > kKeptAnswerBytes / 64) return;
    KeptAnswer k{std::chrono::steady_clock::now() + kAnswerLife, answer, std::move(etag), nullptr};
    if (!k.etag.empty()) k.notModified = readyAnswer(notModified(k.etag));
    std::lock_guard lock(m_keptMutex);
    // The old entry has to go first: emplace() leaves an existing key as it is, so the expired
    // answer would stay and the new bytes would be counted for nothing.
    if (auto old = m_kept.find(request.target); old != m_kept.end()) {
        m_keptBytes -= old->second.answer->body.size();
        m_kept.erase(old);
    }
    // Room is made in two steps, expired entries first. Every removal takes its body's size off
    // m_keptBytes, which must match the entries in the map.
    if (m_kept.size() >= kKeptAnswers || m_keptBytes + bytes > kKeptAnswerBytes) {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->second.until > now) {
                ++it;
                continue;
            }
            m_keptBytes -= it->second.answer->body.size();
            it = m_kept.erase(it);
        }
        if (m_kept.size() >= kKeptAnswers || m_keptBytes + bytes > kKeptAnswerBytes) {
            // Still full with answers that are all alive: everything is dropped. That costs some
            // remaking, but keeps the bound without tracking which answers were used last.
            m_kept.clear();
            m_keptBytes = 0;
        }
    }
    m_kept.emplace(std::string(request.target), std::move(k));
    m_keptBytes += bytes;
}

std::shared_ptr<const ReadyAnswer> GalleryService::handle(const WebRequest& request) {
    WebAnswer made = make(request);
    std::string etag;
    // The tag is read before `made` is moved from, because the ready form holds its headers only
    // as joined lines.
    for (const auto& [name, value] : made.headers)
        if (name == "ETag") etag = value;
    auto answer = readyAnswer(std::move(made));
    keep(request, answer, std::move(etag));
    return answer;
}

WebAnswer GalleryService::make(const WebRequest& request) {
    // Taking the smaller size keeps substr() from throwing on a path shorter than the base. The
    // prefix itself is not compared here; handles() does that.
    const std::string_view rest = request.path.substr(std::min(request.path.size(), m_settings.basePath.size()));
    if (rest == "gallery") return galleryPage(request.query);
    if (rest == "gallery.css") return styleSheet(request.ifNoneMatch);
    if (rest.substr(0, 2) == "d/") {
        std::string_view name = rest.substr(2);
        enum class What { Page, Picture, File } what = What::Page;
        for (auto [suffix, kind] : {std::pair{std::string_view(".png"), What::Picture},
                                    std::pair{std::string_view(".brastel"), What::File}}) {
            // "12.png" becomes "12" and a picture, "12.brastel" a file, and a plain "12" stays a
            // page. A name that is not a number after this falls through to the 404 below.
            if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix) {
                name.remove_suffix(suffix.size());
                what = kind;
            }
        }
        if (auto infoNo = positiveNumber(name)) {
            switch (what) {
            case What::Page: return designPage(*infoNo);
            case What::Picture: return picture(*infoNo, request.query, request.ifNoneMatch);
            case What::File: return designFile(*infoNo);
            }
        }
    }
    return message(404, "No such page", "There is nothing at this address.");
}

WebAnswer GalleryService::message(int status, std::string_view heading, std::string_view text) {
    mus::data data;
    data.set("title", std::string(heading));
    data.set("description", std::string(text));
    data.set("heading", std::string(heading));
    data.set("text", std::string(text));
    return htmlAnswer(status, render("message", data, m_settings.basePath, 0));
}

// Empty means the design may be shown; otherwise the result is the answer to send in its place.
// Pages, pictures and files all go through here, so they treat a design's state alike.
std::optional<WebAnswer> GalleryService::notShown(const FoundDesign& found) {
    if (found.error != StoreError::None)
        return message(503, "Please try again", "The designs cannot be read just now. Nothing was changed.");
    switch (found.state) {
    case DesignState::Listed: return std::nullopt;
    // A hidden design gets the same words as a number never used, so the answer does not give away
    // that it exists. Only a removed one is named as such, with 410.
    case DesignState::Hidden:
    case DesignState::Unknown: return message(404, "No such design", "There is no shared design with this number.");
    case DesignState::Removed: return message(410, "Design removed", "This design was removed and is no longer shared.");
    }
    return message(404, "No such design", "There is no shared design with this number.");
}

WebAnswer GalleryService::galleryPage(std::string_view query) {
    int mode = 1;
    int64_t page = 1;
    const auto modeText = queryValue(query, "mode");
    const auto pageText = queryValue(query, "page");
    if (modeText) {
        const auto m = positiveNumber(*modeText);
        if (!m || *m > int64_t(std::size(kModes))) return message(400, "No such listing", "The order asked for is not one of the gallery's.");
        mode = int(*m);
    }
    if (pageText) {
        const auto p = positiveNumber(*pageText);
        // Bounds the page so that the offset (page - 1) * kGalleryPageSize below cannot overflow.
        if (!p || *p > INT64_MAX / kGalleryPageSize) return message(400, "No such page", "The page number is not one of the gallery's.");
        page = *p;
    }
    const ModeName& m = kModes[size_t(mode - 1)];
    ListingPage listed = m_store.listPage(m.mode, Device{}, (page - 1) * kGalleryPageSize, kGalleryPageSize);
    if (listed.error != StoreError::None)
        return message(503, "Please try again", "The designs cannot be read just now. Nothing was changed.");
    // Rounds up: with 20 to a page, 41 designs give (41 + 19) / 20 = 3 pages. An empty gallery
    // still counts as one page.
    const int64_t pages = std::max<int64_t>(1, (listed.total + kGalleryPageSize - 1) / kGalleryPageSize);

    mus::data data;
    data.set("title", std::string(m.heading) + (page > 1 ? ", page " + std::to_string(page) : ""));
    data.set("description", "Knights dressed and shared with the Brastel app.");
    data.set("heading", m.heading);
    data.set("totalText", listed.total == 0 ? std::string("No design has been shared yet.")
                                            : plural(listed.total, "design shared", "designs shared"));
    data.set("mode", std::to_string(mode));
    data.set("page", std::to_string(page));
    data.set("pages", std::to_string(pages));
    // From a page past the end the link leads back to the last real one: on page 50 of 3, "prev"
    // is 3.
    if (page > 1) data.set("prev", std::to_string(std::min(page - 1, pages)));
    if (page < pages) data.set("next", std::to_string(page + 1));
    mus::data cards{mus::data::type::list};
    for (const saveItemInfo& d : listed.designs) {
        mus::data card;
        card.set("infoNo", std::to_string(d.infoNo));
        card.set("goodCnt", std::to_string(d.goodCnt));
        card.set("dlcnt", std::to_string(d.dlcnt));
        card.set("alt", "Design No. " + std::to_string(d.infoNo) + ": a knight in armour, " +
                            plural(d.goodCnt, "like", "likes") + ", " + plural(d.dlcnt, "download", "downloads"));
        cards.push_back(card);
    }
    data.set("hasCards", !listed.designs.empty());
    data.set("cards", cards);
    // An empty first page is a gallery without designs and a proper 200; an empty later page does
    // not exist.
    return htmlAnswer(listed.designs.empty() && page > 1 ? 404 : 200, render("gallery", data, m_settings.basePath, mode));
}

WebAnswer GalleryService::designPage(int64_t infoNo) {
    const FoundDesign found = m_store.findDesign(infoNo);
    if (auto refused = notShown(found)) return *refused;
    const saveItemInfo& d = found.design;
    const std::string number = std::to_string(infoNo);
    // The full address with the host, because preview readers fetch the page's picture from
    // outside and need an absolute one.
    const std::string own = m_settings.publicUrl + m_settings.basePath + "d/" + number;
    mus::data data;
    data.set("title", "Brastel design No. " + number);
    data.set("description", "A knight dressed in Brastel: " + plural(d.goodCnt, "like", "likes") + ", " +
                                plural(d.dlcnt, "download", "downloads") + ". Open it in the app to wear it yourself.");
    mus::data og;
    og.set("url", own);
    // The announced width and height come from the same table row as the size name in the address,
    // so they agree with the picture that address gives.
    const PictureSizeInfo& preview = pictureSizeInfo(PictureSize::Preview);
    og.set("image", own + ".png?size=" + std::string(preview.name));
    og.set("imageWidth", std::to_string(preview.width));
    og.set("imageHeight", std::to_string(preview.height));
    data.set("og", og);
    data.set("imageAlt", "Design No. " + number + ": a knight in armour standing on a violet background");
    data.set("infoNo", number);
    data.set("goodCnt", std::to_string(d.goodCnt));
    data.set("dlcnt", std::to_string(d.dlcnt));
    data.set("likesWord", d.goodCnt == 1 ? "like" : "likes");
    data.set("loadsWord", d.dlcnt == 1 ? "download" : "downloads");
    data.set("dateIso", dateText(found.uploaded, "%Y-%m-%d"));
    data.set("dateText", dateText(found.uploaded, "%e %B %Y"));
    return htmlAnswer(200, render("design", data, m_settings.basePath, 0));
}

// The key is both the name in the cache and the ETag, so whatever changes the drawn bytes has to
// go into the hash; an input left out would let an old picture answer for a new one.
std::string GalleryService::pictureKey(const saveItemInfo& design, PictureSize size) const {
    const std::vector<unsigned char> fields = encodeFields(design), jewels = encodeJewels(design);
    const std::string_view name = pictureSizeInfo(size).name;
    const std::string hash =
        md5Hex({m_artwork, kPictureEncoding, name,
                std::string_view(reinterpret_cast<const char*>(fields.data()), fields.size()),
                std::string_view(reinterpret_cast<const char*>(jewels.data()), jewels.size())});
    return hash + "-" + std::string(name);
}

// Returns the PNG, or null when there is none. `*busy` is written only on the way to null, so the
// caller sets it to false beforehand.
std::shared_ptr<const std::string> GalleryService::drawnPicture(const saveItemInfo& design, PictureSize size,
                                                                const std::string& key, bool* busy) {
    if (auto kept = m_cache.find(key)) return kept;
    std::promise<std::shared_ptr<const std::string>> mine;
    std::shared_future<std::shared_ptr<const std::string>> result;
    bool drawHere = false;
    {
        // Looking up and entering the key happen under one lock, so of several requests for the
        // same picture exactly one becomes the drawer and the others wait on its future.
        std::lock_guard lock(m_drawingMutex);
        auto at = m_drawing.find(key);
        if (at != m_drawing.end()) {
            result = at->second;
        } else {
            result = mine.get_future().share();
            m_drawing.emplace(key, result);
            drawHere = true;
        }
    }
    if (drawHere) {
        // Drawn without the lock, so requests for other pictures can register or join a drawing
        // meanwhile.
        DesignPainter::Drawn drawn = m_painter.draw(design, size, m_settings.drawWait);
        std::shared_ptr<const std::string> png;
        if (drawn.outcome == DesignPainter::Drawn::Outcome::Drawn) {
            png = std::make_shared<const std::string>(std::move(drawn.png));
            m_cache.put(key, png);
        } else {
            *busy = drawn.outcome == DesignPainter::Drawn::Outcome::Busy;
        }
        // Set on failure too, with null, so the waiting requests are released at once. The picture
        // went into the cache before the key is erased, so a request arriving after that can find
        // it there.
        mine.set_value(png);
        std::lock_guard lock(m_drawingMutex);
        m_drawing.erase(key);
        return png;
    }
    // Each waiter has its own time limit. Giving up here does not stop the drawing, which still
    // ends up in the cache for a later try.
    if (result.wait_for(m_settings.drawWait) != std::future_status::ready) {
        *busy = true;
        return nullptr;
    }
    return result.get();
}

WebAnswer GalleryService::picture(int64_t infoNo, std::string_view query, std::string_view ifNoneMatch) {
    PictureSize size = PictureSize::Page;
    if (auto named = queryValue(query, "size")) {
        auto known = pictureSizeNamed(*named);
        if (!known) return message(400, "No such picture size", "A picture is \"card\", \"page\" or \"preview\".");
        size = *known;
    }
    const FoundDesign found = m_store.findDesign(infoNo);
    // The state is checked before the tag, so a client holding a copy of a removed design gets the
    // 410 and not a 304.
    if (auto refused = notShown(found)) return *refused;
    const std::string key = pictureKey(found.design, size);
    const std::string etag = "\"" + key + "\"";
    // Compared before drawing: a client that has the picture costs a lookup and a hash, even if
    // the picture has left the cache.
    if (etagMatches(ifNoneMatch, etag)) return notModified(etag);
    bool busy = false;
    auto png = drawnPicture(found.design, size, key, &busy);
    if (!png) {
        WebAnswer a = message(503, "Please try again", busy ? "The picture is still being drawn." : "The picture cannot be drawn.");
        // In seconds; the 503 is not kept by keep(), so the next try really asks for the picture
        // again.
        a.headers.push_back({"Retry-After", "2"});
        return a;
    }
    WebAnswer a;
    a.contentType = "image/png";
    a.headers = {{"ETag", etag}, {"Cache-Control", kImmutable}, {"X-Content-Type-Options", "nosniff"}};
    a.body.append(std::move(png));
    return a;
}

WebAnswer GalleryService::designFile(int64_t infoNo) {
    const FoundDesign found = m_store.findDesign(infoNo);
    if (auto refused = notShown(found)) return *refused;
    saveItemInfo design = found.design;
    const std::string text = writeDesignFileText(DesignFileKind::Design, std::span<const saveItemInfo>(&design, 1),
                                                 int32_t(found.uploaded));
    WebAnswer a;
    a.contentType = "application/json; charset=utf-8";
    // "attachment" makes the browser save the file under this name rather than show the JSON.
    a.headers = {{"Content-Disposition", "attachment; filename=\"brastel-design-" + std::to_string(infoNo) + ".brastel\""},
                 {"Cache-Control", kPageCaching},
                 {"X-Content-Type-Options", "nosniff"}};
    a.body = Answer(text);
    return a;
}

WebAnswer GalleryService::styleSheet(std::string_view ifNoneMatch) {
    const std::string_view css = galleryTemplate("gallery.css");
    // The tag comes from the sheet's own text, so a changed sheet gets a new tag while its address
    // stays the same.
    const std::string etag = "\"" + md5Hex(css) + "\"";
    WebAnswer a;
    if (etagMatches(ifNoneMatch, etag)) {
        a.status = 304;
        a.headers = {{"ETag", etag}, {"Cache-Control", kPageCaching}};
        return a;
    }
    a.contentType = "text/css; charset=utf-8";
    a.headers = {{"ETag", etag}, {"Cache-Control", kPageCaching}, {"X-Content-Type-Options", "nosniff"}};
    a.body = Answer(std::string(css));
    return a;
}

} // namespace brastel::server
