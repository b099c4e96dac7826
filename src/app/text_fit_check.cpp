#include "app/text_fit_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "app/headless_driver.h"
#include "platform/i18n.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_view.h"

namespace brastel {

namespace {


struct Box {
    float left, top, right, bottom;
};

Box pixelBox(const ui::View& v, const ui::Rect& local, const CanvasToPixel& toPixel) {
    const ui::Vec2 corners[4] = {{local.x, local.y},
                                 {local.x + local.w, local.y},
                                 {local.x, local.y + local.h},
                                 {local.x + local.w, local.y + local.h}};
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const ui::Vec2& c : corners) {
        const ui::Vec2 p = toPixel(v.localToWorld(c));
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.top = std::min(b.top, p.y);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

// How far `inner` reaches past `outer`, in pixels (0 when inside).
float overflow(const Box& inner, const Box& outer) {
    return std::max({outer.left - inner.left, inner.right - outer.right, outer.top - inner.top,
                     inner.bottom - outer.bottom, 0.0f});
}

bool hasSize(const ui::View& v) {
    const ui::Vec2 s = v.size();
    return s.x > 0 && s.y > 0;
}

// The picture a text without a sized parent is drawn on: the largest shown
// sibling picture under its centre (a card's "m_back"), short of one that
// covers the whole screen (the dimmed backdrop of a modal card).
const ui::View* cardUnder(const ui::View& text, const ui::View& parent, const CanvasToPixel& toPixel,
                          const Box& screen) {
    const ui::View* best = nullptr;
    float bestArea = 0;
    const Box t = pixelBox(text, text.localRect(), toPixel);
    const float cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
    for (const auto& sibling : parent.children()) {
        if (sibling.get() == &text || !sibling->shownInHierarchy() || !hasSize(*sibling)) continue;
        if (std::string_view(sibling->typeName()) != "Image") continue;
        const Box b = pixelBox(*sibling, sibling->localRect(), toPixel);
        if (overflow(screen, b) == 0) continue;
        const float area = (b.right - b.left) * (b.bottom - b.top);
        if (cx >= b.left && cx <= b.right && cy >= b.top && cy <= b.bottom && area > bestArea) {
            best = sibling.get();
            bestArea = area;
        }
    }
    return best;
}

// The translations of the chosen language's catalogue. A text shown in that
// language is one of them, or one of them with its places "{1}", "{2}", …
// filled; an English text the catalogue lacks is none of them, so a text
// that slipped past tr() is found in every scene a script reaches.
class Catalogue {
public:
    Catalogue() {
        for (std::string& t : i18n::catalogueTranslations()) {
            std::vector<std::string> pieces = piecesBetweenPlaces(unspaced(t));
            if (pieces.size() == 1) {
                m_exact.insert(std::move(pieces.front()));
            } else if (std::any_of(pieces.begin(), pieces.end(), hasWord)) {
                // A translation of places and punctuation alone ("{1} ({2})")
                // would take any text for translated; it stands for none.
                m_patterns.push_back(std::move(pieces));
            }
        }
    }

    bool empty() const { return m_exact.empty() && m_patterns.empty(); }

    bool has(std::string_view shown) const {
        const std::string text = unspaced(shown);
        if (m_exact.count(text)) return true;
        return std::any_of(m_patterns.begin(), m_patterns.end(),
                           [&text](const std::vector<std::string>& p) { return matches(p, text); });
    }

    // The text without its spaces and line breaks: a panel that breaks a
    // long message into lines of its own width shows the catalogue's text
    // with other breaks (in place of a space, or between two Japanese
    // characters).
    static std::string unspaced(std::string_view text) {
        std::string out;
        for (char c : text)
            if (c != ' ' && c != '\n') out += c;
        return out;
    }

    // Whether a text has a word of a language: a letter of the Latin
    // alphabets, the kana or the CJK ideographs. A text of digits, signs and
    // spaces ("3/90", "4 ×", "12:00") reads the same in every language.
    static bool hasWord(std::string_view text) {
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
            for (size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
            i += n;
            const bool latin = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
                               (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7);
            if (latin || (cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF)) return true;
        }
        return false;
    }

private:
    // "Step {1} of {2}" → {"Step ", " of ", ""}.
    static std::vector<std::string> piecesBetweenPlaces(std::string_view text) {
        std::vector<std::string> pieces(1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
                text[i + 2] == '}') {
                pieces.emplace_back();
                i += 2;
            } else {
                pieces.back() += text[i];
            }
        }
        return pieces;
    }

    // Whether `text` is the pieces with something (or nothing) in each place
    // between them: the first piece at the start, the last at the end, the
    // others in order, each as early as it can stand.
    static bool matches(const std::vector<std::string>& pieces, std::string_view text) {
        const std::string& first = pieces.front();
        const std::string& last = pieces.back();
        if (text.size() < first.size() + last.size() || text.substr(0, first.size()) != first ||
            text.substr(text.size() - last.size()) != last)
            return false;
        size_t at = first.size();
        const size_t end = text.size() - last.size();
        for (size_t i = 1; i + 1 < pieces.size(); ++i) {
            const size_t found = text.substr(0, end).find(pieces[i], at);
            if (found == std::string_view::npos) return false;
            at = found + pieces[i].size();
        }
        return at <= end;
    }

    std::unordered_set<std::string> m_exact;
    std::vector<std::vector<std::string>> m_patterns;
};

std::string px(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(v));
    return buf;
}

// Texts that read the same in every language and are never translated: no
// word at all (numbers, signs), the share text, a colour's hex code, the
// languages' own names, addresses, and file names and paths (one word with a
// dot or a slash).
bool isVerbatim(std::string_view text) {
    if (!Catalogue::hasWord(text) || text == "#Brastel") return true;
    if (text.find_first_of(" \n") == std::string_view::npos && text.find_first_of("./") != std::string_view::npos)
        return true;
    if (text.size() == 7 && text[0] == '#' &&
        text.find_first_not_of("0123456789ABCDEFabcdef", 1) == std::string_view::npos)
        return true;
    for (const i18n::Language& l : i18n::kLanguages)
        if (l.name == text) return true;
    if (text.find("://") != std::string_view::npos) return true;
    // A file's name or a folder, shown as the file system names it
    // ("brastel-2026-01-01-000003.png", "~/Pictures"): one word with a
    // folder's slash or a file's extension.
    if (text.find_first_of(" \n\t") != std::string_view::npos) return false;
    if (text.find('/') != std::string_view::npos) return true;
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || text.size() - dot - 1 < 2 || text.size() - dot - 1 > 7) return false;
    return std::all_of(text.begin() + long(dot) + 1, text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Whether a shown text is texts of the catalogue stacked line on line: a
// slot's name over its "5 / 19", a message over the file names it kept, or
// a message a panel broke into lines of its own width (so one text of the
// catalogue may span several lines). Tries every way to group the lines.
bool isTranslated(std::string_view text, const Catalogue& catalogue) {
    // A path broken into lines, a long folder's name cut across two, is
    // verbatim as the one word it is without its breaks.
    auto joined = [](std::string_view t) {
        std::string out(t);
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        return out;
    };
    auto known = [&](std::string_view t) { return isVerbatim(t) || isVerbatim(joined(t)) || catalogue.has(t); };
    if (known(text)) return true;
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    const size_t lines = starts.size();
    auto group = [&](size_t from, size_t to) { // lines [from, to)
        const size_t end = to < lines ? starts[to] - 1 : text.size();
        return text.substr(starts[from], end - starts[from]);
    };
    // reached[k]: the first k lines are texts of the catalogue.
    std::vector<bool> reached(lines + 1, false);
    reached[0] = true;
    for (size_t to = 1; to <= lines; ++to)
        for (size_t from = 0; from < to && !reached[to]; ++from)
            reached[to] = reached[from] && known(group(from, to));
    return reached[lines];
}

struct Check {
    sdl::SdlRenderBackend& backend;
    const CanvasToPixel& toPixel;
    Box screen;
    // Empty in English, whose texts are those of the code.
    const Catalogue* catalogue;
    std::vector<std::string>& out;
};

void checkTree(const ui::View& v, const Check& check, const ui::View* clip) {
    sdl::SdlRenderBackend& backend = check.backend;
    const CanvasToPixel& toPixel = check.toPixel;
    const Box& screen = check.screen;
    std::vector<std::string>& out = check.out;
    if (!v.isVisible()) return;
    if (const auto* t = dynamic_cast<const ui::TextView*>(&v); t && !t->text().empty() && !t->drawnRect().empty()) {
        std::string quoted;
        for (char c : t->text()) quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
        // A fault names the view and its text on one line ("\n" for a break).
        const std::string where = HeadlessDriver::scenePath(v) + " \"" + quoted + "\"";
        const Box drawn = pixelBox(v, t->drawnRect(), toPixel);
        // Less than this past an edge is the glyphs' side bearings, not an
        // overflow anyone sees: the slack a text fits its own box with, and
        // a pixel for the box's rounding to whole pixels when it was fitted.
        const float kTolerance = ui::TextView::fitSlack(t->drawnStyle().pixelSize) + 1;
        // A text that a clipping view (a list that scrolls up and down) cuts
        // at its top or bottom edge is scrolled partly out of sight; one it
        // cuts at a side is too wide for it, which is a fault like any other.
        bool clippedAway = false;
        if (clip) {
            const Box c = pixelBox(*clip, clip->localRect(), toPixel);
            clippedAway = drawn.top < c.top || drawn.bottom > c.bottom;
        }
        if (!clippedAway) {
            if (t->hasBox())
                if (float o = overflow(drawn, pixelBox(v, v.localRect(), toPixel)); o > kTolerance)
                    out.push_back(where + ": drawn " + px(o) + " px beyond its own box");
            const ui::View* parent = v.parent();
            const ui::View* container = parent && hasSize(*parent) ? parent
                                        : parent                   ? cardUnder(v, *parent, toPixel, screen)
                                                                   : nullptr;
            // A panel that covers the whole screen (a card over a dimmed
            // backdrop) draws its texts on its card, a sibling picture.
            if (container == parent && overflow(screen, pixelBox(*parent, parent->localRect(), toPixel)) == 0)
                if (const ui::View* card = cardUnder(v, *parent, toPixel, screen)) container = card;
            if (container)
                if (float o = overflow(drawn, pixelBox(*container, container->localRect(), toPixel)); o > kTolerance)
                    out.push_back(where + ": drawn " + px(o) + " px beyond " + HeadlessDriver::scenePath(*container));
            if (float o = overflow(drawn, screen); !clip && o > kTolerance)
                out.push_back(where + ": drawn " + px(o) + " px beyond the screen");
        }
        const std::u32string missing = backend.missingGlyphs(t->text(), t->bold());
        if (!missing.empty()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(missing.front()));
            out.push_back(where + ": no font has a glyph for " + buf);
        }
        if (check.catalogue && !isTranslated(t->text(), *check.catalogue))
            out.push_back(where + ": not translated (no text of the " + i18n::language() + " catalogue)");
    }
    const ui::View* innerClip = v.clipsChildren() ? &v : clip;
    for (const auto& c : v.children()) checkTree(*c, check, innerClip);
}

} // namespace

std::vector<std::string> checkShownTexts(const ui::View& root, sdl::SdlRenderBackend& backend,
                                         const CanvasToPixel& toPixel, ui::IntSize screen) {
    std::vector<std::string> out;
    // The catalogue is read once per language: check-texts runs at every
    // picture of a script.
    static std::string readFor;
    static std::optional<Catalogue> catalogue;
    if (!catalogue || readFor != i18n::language()) {
        catalogue.emplace();
        readFor = i18n::language();
    }
    const bool english = i18n::language() == "en";
    if (!english && catalogue->empty())
        out.push_back("the " + i18n::language() + " catalogue cannot be read from " + i18n::localeDir().string());
    const Check check{backend, toPixel, {0, 0, static_cast<float>(screen.w), static_cast<float>(screen.h)},
                      english ? nullptr : &*catalogue, out};
    checkTree(root, check, nullptr);
    return out;
}

} // namespace brastel
