#include "app/text_fit_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/headless_driver.h"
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
// sibling picture under its centre (a card's "m_back").
const ui::View* cardUnder(const ui::View& text, const ui::View& parent, const CanvasToPixel& toPixel) {
    const ui::View* best = nullptr;
    float bestArea = 0;
    const Box t = pixelBox(text, text.localRect(), toPixel);
    const float cx = (t.left + t.right) / 2, cy = (t.top + t.bottom) / 2;
    for (const auto& sibling : parent.children()) {
        if (sibling.get() == &text || !sibling->shownInHierarchy() || !hasSize(*sibling)) continue;
        if (std::string_view(sibling->typeName()) != "Image") continue;
        const Box b = pixelBox(*sibling, sibling->localRect(), toPixel);
        const float area = (b.right - b.left) * (b.bottom - b.top);
        if (cx >= b.left && cx <= b.right && cy >= b.top && cy <= b.bottom && area > bestArea) {
            best = sibling.get();
            bestArea = area;
        }
    }
    return best;
}

std::string px(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::ceil(v));
    return buf;
}

void checkTree(const ui::View& v, sdl::SdlRenderBackend& backend, const CanvasToPixel& toPixel, const Box& screen,
               const ui::View* clip, std::vector<std::string>& out) {
    if (!v.isVisible()) return;
    if (const auto* t = dynamic_cast<const ui::TextView*>(&v); t && !t->text().empty() && !t->drawnRect().empty()) {
        const std::string where = HeadlessDriver::scenePath(v) + " \"" + t->text() + "\"";
        const Box drawn = pixelBox(v, t->drawnRect(), toPixel);
        // Less than this past an edge is the glyphs' side bearings, not an
        // overflow anyone sees: the slack a text fits its own box with, and
        // a pixel for the box's rounding to whole pixels when it was fitted.
        const float kTolerance = ui::TextView::fitSlack(t->drawnStyle().pixelSize) + 1;
        const bool clippedAway = clip && overflow(drawn, pixelBox(*clip, clip->localRect(), toPixel)) > 0;
        if (!clippedAway) {
            if (t->hasBox())
                if (float o = overflow(drawn, pixelBox(v, v.localRect(), toPixel)); o > kTolerance)
                    out.push_back(where + ": drawn " + px(o) + " px beyond its own box");
            const ui::View* parent = v.parent();
            const ui::View* container = parent && hasSize(*parent) ? parent
                                        : parent                   ? cardUnder(v, *parent, toPixel)
                                                                   : nullptr;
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
    }
    const ui::View* innerClip = v.clipsChildren() ? &v : clip;
    for (const auto& c : v.children()) checkTree(*c, backend, toPixel, screen, innerClip, out);
}

} // namespace

std::vector<std::string> checkShownTexts(const ui::View& root, sdl::SdlRenderBackend& backend,
                                         const CanvasToPixel& toPixel, ui::IntSize screen) {
    std::vector<std::string> out;
    const Box s{0, 0, static_cast<float>(screen.w), static_cast<float>(screen.h)};
    checkTree(root, backend, toPixel, s, nullptr, out);
    return out;
}

} // namespace brastel
