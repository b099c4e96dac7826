#include "platform/ui/color_picker.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ui/hex_color.h"
#include "platform/ui/render_backend.h"

namespace brastel::ui {
namespace {

constexpr float kGap = 16; // between the square and the hue bar
constexpr float kRowGap = 12;
// From this width the hex field, the eyedropper and the recent colours share
// one row; narrower pickers give the recent colours two rows of their own.
constexpr float kWideFrom = 700;
constexpr size_t kRecentPerNarrowRow = RecentColours::kMax / 2;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Emits plain-coloured triangles for a quad with one colour per corner
// (lower-left, lower-right, upper-right, upper-left), in local units.
void drawColourQuad(const DrawState& state, const View& view, const Rect& r, const Rgba (&corner)[4]) {
    const Affine2 m = state.canvasToTarget * view.worldTransform();
    Vertex v[4];
    const Vec2 pos[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    for (int i = 0; i < 4; ++i) {
        Rgba c = corner[i];
        c.a *= state.opacity;
        v[i] = {m.apply(pos[i]), Color8::from(c), {0, 0}};
    }
    // Both triangles share the diagonal from corner 0 to corner 2, so colours blend within each
    // triangle, not across the whole quad.
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    state.backend->drawTriangles(nullptr, v, kIdx);
}

void drawFlat(const DrawState& state, const View& view, const Rect& r, Rgba c) {
    const Rgba corner[4] = {c, c, c, c};
    drawColourQuad(state, view, r, corner);
}

// A square frame of thickness t around r.
void drawFrame(const DrawState& state, const View& view, const Rect& r, float t, Rgba c) {
    // The frame lies wholly outside r. These two strips are 2 * t longer to fill the corners:
    // around a 28 wide square with t = 5 the outside is 38 wide.
    drawFlat(state, view, {r.x - t, r.y - t, r.w + 2 * t, t}, c);
    drawFlat(state, view, {r.x - t, r.y + r.h, r.w + 2 * t, t}, c);
    drawFlat(state, view, {r.x - t, r.y, t, r.h}, c);
    drawFlat(state, view, {r.x + r.w, r.y, t, r.h}, c);
}

bool sameColour(Rgba a, Rgba b) {
    // Alpha is left out. 0.002 is about half an 8-bit step (1/255 is 0.0039), so neighbouring
    // levels still count as different.
    return std::fabs(a.r - b.r) < 0.002f && std::fabs(a.g - b.g) < 0.002f && std::fabs(a.b - b.b) < 0.002f;
}

} // namespace

Hsv toHsv(Rgba c) {
    const float r = clamp01(c.r), g = clamp01(c.g), b = clamp01(c.b);
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const float d = mx - mn;
    Hsv out;
    out.v = mx;
    out.s = mx > 0 ? d / mx : 0;
    if (d <= 0) {
        out.h = 0;
    } else if (mx == r) {
        // Red leaning to blue comes out negative: (1, 0, 0.5) gives -0.5 * 60 = -30, which the
        // wrap below turns into 330.
        out.h = 60 * std::fmod((g - b) / d, 6.0f);
    } else if (mx == g) {
        out.h = 60 * ((b - r) / d + 2);
    } else {
        out.h = 60 * ((r - g) / d + 4);
    }
    if (out.h < 0) out.h += 360;
    // Adding 360 to a tiny negative hue can round to exactly 360.
    if (out.h >= 360) out.h -= 360;
    return out;
}

Rgba fromHsv(Hsv hsv, float alpha) {
    // The double fmod brings negative hues into range too: -30 becomes 330 and then 5.5, and 360
    // becomes 0.
    const float h = std::fmod(std::fmod(hsv.h, 360.0f) + 360.0f, 360.0f) / 60.0f;
    const float s = clamp01(hsv.s), v = clamp01(hsv.v);
    const float c = v * s;
    // c is the strongest channel before m is added and x the middle one. Hue 90 at full s and v
    // gives h = 1.5, x = 0.5 and the colour (0.5, 1, 0).
    const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    const float m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, alpha};
}

namespace {

// A recent colour: a tappable square of that colour.
class RecentSwatch final : public View {
public:
    explicit RecentSwatch(std::string name) : View(std::move(name)) {}
    const char* typeName() const override { return "RecentSwatch"; }
    void setColour(Rgba c) {
        m_colour = c;
        markRedraw();
    }
    Rgba colour() const { return m_colour; }
    void drawSelf(const DrawState& state) const override {
        const Rect r = localRect();
        drawFrame(state, *this, r, 3, Rgba{0.2f, 0.2f, 0.22f, 1});
        drawFlat(state, *this, r, m_colour);
    }
    void describe(nlohmann::json& out) const override {
        out["color"] = {m_colour.r, m_colour.g, m_colour.b, m_colour.a};
        out["hex"] = formatHexColor(m_colour);
    }

private:
    Rgba m_colour{0, 0, 0, 1};
};

} // namespace

ColorPicker::ColorPicker(std::string name, Vec2 size) : View(std::move(name)), m_presets(defaultPresets()) {
    setSize(size);
    const Rect hex = hexRect();
    m_hexField = emplace<HexField>("hexField", Vec2{hex.w, hex.h}, std::round(hex.h * 0.6f));
    // An entry in the field takes the same three steps as a tap on a recent colour. setColor()
    // also writes the colour back into the field.
    m_hexField->onApply = [this](Rgba c) {
        setColor(c);
        userChanged();
        committed();
    };
    const Rect eye = eyedropperRect();
    m_eyeBtn = emplace<ButtonView>("onEyedropper", Vec2{eye.w, eye.h});
    m_eyeBtn->onPress = [this] {
        if (m_startEyedropper) m_startEyedropper();
    };
    m_eyeBtn->hide();
    for (size_t i = 0; i < RecentColours::kMax; ++i) {
        auto* swatch = emplace<RecentSwatch>("recent_" + std::to_string(i));
        swatch->tapHandler = [this, i](View&, const PointerEvent&) { applyRecent(i); };
        swatch->hide();
        m_recentViews.push_back(swatch);
    }
    placeChildren();
    m_hexField->showColour(m_color);
}

void ColorPicker::placeChildren() {
    auto place = [](View& v, const Rect& r) {
        v.setSize(r.w, r.h);
        v.setPosition(r.x + r.w / 2, r.y + r.h / 2);
    };
    place(*m_hexField, hexRect());
    place(*m_eyeBtn, eyedropperRect());
    for (size_t i = 0; i < m_recentViews.size(); ++i) place(*m_recentViews[i], recentRect(i));
}

void ColorPicker::setRecentColours(RecentColours* recents) {
    m_recents = recents;
    if (m_recents) m_recents->watch(owner(), [this] { refreshRecents(); });
    refreshRecents();
}

void ColorPicker::refreshRecents() {
    const std::vector<Rgba> none;
    // With no list the loop runs over an empty one and hides each swatch.
    const std::vector<Rgba>& list = m_recents ? m_recents->colours() : none;
    for (size_t i = 0; i < m_recentViews.size(); ++i) {
        auto* swatch = static_cast<RecentSwatch*>(m_recentViews[i]);
        swatch->setVisible(i < list.size());
        if (i < list.size()) swatch->setColour(list[i]);
    }
    markRedraw();
}

void ColorPicker::applyRecent(size_t index) {
    if (!m_recents || index >= m_recents->colours().size()) return;
    setColor(m_recents->colours()[index]);
    userChanged();
    committed();
}

void ColorPicker::setEyedropper(std::function<void()> start) {
    m_startEyedropper = std::move(start);
    m_eyeBtn->setVisible(bool(m_startEyedropper));
}

void ColorPicker::committed() {
    if (m_recents) m_recents->add(m_color);
}

std::vector<Rgba> ColorPicker::defaultPresets() {
    auto c = [](int r, int g, int b) { return Rgba{r / 255.0f, g / 255.0f, b / 255.0f, 1}; };
    return {c(20, 20, 24),    c(250, 250, 250), c(150, 152, 160), c(196, 40, 48),  c(236, 128, 32),
            c(240, 204, 64),  c(56, 150, 72),   c(40, 120, 200),  c(0, 10, 75),    c(120, 60, 170),
            c(144, 121, 28),  c(120, 63, 53)};
}

void ColorPicker::setPresets(std::vector<Rgba> presets) {
    m_presets = std::move(presets);
    markRedraw();
}

void ColorPicker::setColor(Rgba colour) {
    colour.a = 1;
    // onChange is not called from here, so the app can set a colour without hearing it back. With
    // hue 200 on the bar, a 0.5 grey gives m_hsv = {200, 0, 0.5}.
    const Hsv hsv = toHsv(colour);
    // A grey carries no hue: keep the bar where the user left it.
    m_hsv = {hsv.s > 0 && hsv.v > 0 ? hsv.h : m_hsv.h, hsv.s, hsv.v};
    m_color = colour;
    if (m_hexField) m_hexField->showColour(colour);
    markRedraw();
}

void ColorPicker::pickAsUser(Rgba colour) {
    setColor(colour);
    userChanged();
    committed();
}

void ColorPicker::userChanged() {
    if (onChange) onChange(m_color);
}

bool ColorPicker::narrow() const { return localRect().w < kWideFrom; }

namespace {

// The rows of a picker from the bottom up, in local units.
struct Rows {
    float toolsY, toolsH;     // hex field and eyedropper (and, wide, the recent colours)
    float presetsY, presetsH; // preset swatches
    float squareY;            // the square and the bar reach from here to the top
    float recentY[2], recentH; // narrow: the two rows of recent colours, upper first
};

Rows rowsOf(const Rect& all, bool narrow) {
    Rows r{};
    if (!narrow) {
        // A picker 300 high gets h = 60 (63 clamped): tools at 0, presets at 72 and the square
        // from 144 up, measured from all.y.
        const float h = std::clamp(all.h * 0.21f, 40.0f, 60.0f);
        r.toolsY = all.y, r.toolsH = h;
        r.presetsY = all.y + h + kRowGap, r.presetsH = h;
        r.squareY = r.presetsY + h + kRowGap;
        return r;
    }
    // At 400 high h is 50 and recentH 42.5: the lower recent row sits at 0, the upper at 50.5,
    // tools at 105, presets at 167 and the square from 229.
    const float h = std::clamp(all.h * 0.13f, 34.0f, 50.0f);
    r.recentH = h * 0.85f;
    r.recentY[1] = all.y;
    r.recentY[0] = all.y + r.recentH + 8;
    r.toolsY = r.recentY[0] + r.recentH + kRowGap, r.toolsH = h;
    r.presetsY = r.toolsY + h + kRowGap, r.presetsH = h;
    r.squareY = r.presetsY + h + kRowGap;
    return r;
}

// `count` squares of at most `side` spread evenly over [x, x + w].
Rect spread(float x, float w, float y, float h, size_t count, size_t index, float gap) {
    // An empty preset list would otherwise divide by zero.
    const size_t n = std::max<size_t>(count, 1);
    // Squares shrink until the gaps fit, and spare width goes into the steps. Twelve in 400 x 60
    // with gap 16: side (400 - 176) / 12 = 18.67, step 34.67, so the gap is exactly 16. At width
    // 1000 the side stops at 60 and the gaps grow to about 25.
    const float side = std::min(h, (w - gap * float(n - 1)) / float(n));
    const float step = n > 1 ? (w - side) / float(n - 1) : 0;
    return {x + step * float(index), y + (h - side) / 2, side, side};
}

} // namespace

Rect ColorPicker::squareRect() const {
    const Rect all = localRect();
    const Rows rows = rowsOf(all, narrow());
    const float hueW = std::max(48.0f, all.w * 0.08f);
    // At width 700 the bar takes 56 and the square 700 - 56 - 16 = 628.
    return {all.x, rows.squareY, all.w - hueW - kGap, all.y + all.h - rows.squareY};
}

Rect ColorPicker::hueRect() const {
    const Rect all = localRect();
    const Rect sq = squareRect();
    return {sq.x + sq.w + kGap, sq.y, all.x + all.w - (sq.x + sq.w + kGap), sq.h};
}

Rect ColorPicker::swatchRect(size_t index) const {
    const Rect all = localRect();
    const Rows rows = rowsOf(all, narrow());
    return spread(all.x, all.w, rows.presetsY, rows.presetsH, m_presets.size(), index, kGap);
}

Rect ColorPicker::hexRect() const {
    const Rect all = localRect();
    const Rows rows = rowsOf(all, narrow());
    const float w = narrow() ? std::min(all.w * 0.55f, 280.0f) : std::min(all.w * 0.22f, 230.0f);
    return {all.x, rows.toolsY, w, rows.toolsH};
}

Rect ColorPicker::eyedropperRect() const {
    const Rect hex = hexRect();
    return {hex.x + hex.w + 12, hex.y, hex.h * 1.3f, hex.h};
}

Rect ColorPicker::recentRect(size_t index) const {
    const Rect all = localRect();
    const Rows rows = rowsOf(all, narrow());
    if (narrow()) {
        const size_t row = index / kRecentPerNarrowRow;
        return spread(all.x, all.w, rows.recentY[std::min<size_t>(row, 1)], rows.recentH, kRecentPerNarrowRow,
                      index % kRecentPerNarrowRow, 10);
    }
    const Rect eye = eyedropperRect();
    // Space for the eyedropper stays reserved while it is hidden, so the row does not shift when
    // it appears.
    const float x = eye.x + eye.w + 20;
    return spread(x, all.x + all.w - x, rows.toolsY, rows.toolsH, RecentColours::kMax, index, 8);
}

ColorPicker::Zone ColorPicker::zoneAt(Vec2 local, size_t* swatch) const {
    // The square and the bar take touches a little outside their edges, so a
    // finger reaches the extreme values.
    auto near = [](const Rect& r, Vec2 p, float slack) {
        return p.x >= r.x - slack && p.x <= r.x + r.w + slack && p.y >= r.y - slack && p.y <= r.y + r.h + slack;
    };
    // The slack of 8 on each side fills the 16 wide gap between square and bar. Below the square
    // the rows are 12 apart, so its slack and that of a full-height swatch overlap by 4; the
    // square is tested first and wins there.
    if (near(squareRect(), local, kGap / 2)) return Zone::Square;
    if (near(hueRect(), local, kGap / 2)) return Zone::Hue;
    for (size_t i = 0; i < m_presets.size(); ++i) {
        if (near(swatchRect(i), local, kGap / 2)) {
            if (swatch) *swatch = i;
            return Zone::Swatch;
        }
    }
    return Zone::None;
}

bool ColorPicker::pointAt(Zone zone, Vec2 local, size_t swatch) {
    const Rgba before = m_color;
    if (zone == Zone::Square) {
        const Rect r = squareRect();
        m_hsv.s = clamp01((local.x - r.x) / r.w);
        m_hsv.v = clamp01((local.y - r.y) / r.h);
        m_color = fromHsv(m_hsv);
    } else if (zone == Zone::Hue) {
        const Rect r = hueRect();
        // Red at the top, round the wheel downwards.
        m_hsv.h = std::min(359.9f, 360.0f * clamp01((r.y + r.h - local.y) / r.h));
        // A grey gains the new hue only when it has some colour to show it.
        if (m_hsv.s <= 0) m_hsv.s = 1;
        if (m_hsv.v <= 0) m_hsv.v = 1;
        m_color = fromHsv(m_hsv);
    } else if (zone == Zone::Swatch && swatch < m_presets.size()) {
        setColor(m_presets[swatch]);
    } else {
        return false;
    }
    // The field always names the colour shown, at every step of a drag.
    if (m_hexField) m_hexField->showColour(m_color);
    markRedraw();
    return !(before == m_color);
}

// Every touch on a part of the picker is reported, also when it leaves the
// colour as it was: the user may be giving the same colour to another
// colour button.
void ColorPicker::onTap(const PointerEvent& e) {
    const Vec2 local = screenToLocal(e.position);
    size_t swatch = 0;
    const Zone zone = zoneAt(local, &swatch);
    if (zone == Zone::None) return;
    pointAt(zone, local, swatch);
    userChanged();
    committed();
}

void ColorPicker::onDragBegin(const PointerEvent& e) {
    size_t swatch = 0;
    // The zone comes from where the press began and holds for the whole drag, so sliding off the
    // square does not start moving the hue.
    m_dragZone = zoneAt(screenToLocal(e.startPosition), &swatch);
    if (m_dragZone == Zone::Swatch) m_dragZone = Zone::None;
    if (m_dragZone == Zone::None) return;
    pointAt(m_dragZone, screenToLocal(e.position), 0);
    userChanged();
}

void ColorPicker::onDrag(const PointerEvent& e) {
    if (m_dragZone == Zone::None) return;
    if (pointAt(m_dragZone, screenToLocal(e.position), 0)) userChanged();
}

void ColorPicker::onDragEnd(const PointerEvent& e) {
    if (m_dragZone == Zone::None) return;
    // The release point counts too. The recent list gets the final colour once, however many moves
    // there were.
    if (pointAt(m_dragZone, screenToLocal(e.position), 0)) userChanged();
    m_dragZone = Zone::None;
    committed();
}

void ColorPicker::drawSelf(const DrawState& state) const {
    const Rgba white{1, 1, 1, 1}, black{0, 0, 0, 1};
    // Saturation/value square: saturation to the right, value upwards. A grid
    // of cells keeps the per-vertex blend close to the true bilinear mix.
    const Rect sq = squareRect();
    constexpr int kCells = 6;
    // Uses the hue from m_hsv, so the square keeps its hue while m_color is a grey.
    auto at = [&](float s, float v) { return fromHsv({m_hsv.h, s, v}); };
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            const float s0 = float(i) / kCells, s1 = float(i + 1) / kCells;
            const float v0 = float(j) / kCells, v1 = float(j + 1) / kCells;
            const Rect cell{sq.x + sq.w * s0, sq.y + sq.h * v0, sq.w / kCells, sq.h / kCells};
            const Rgba corner[4] = {at(s0, v0), at(s1, v0), at(s1, v1), at(s0, v1)};
            drawColourQuad(state, *this, cell, corner);
        }
    }
    // Hue bar: red at the top, through yellow, green, cyan, blue and magenta.
    const Rect hue = hueRect();
    for (int k = 0; k < 6; ++k) {
        const float top = hue.y + hue.h * (1 - float(k) / 6), bottom = hue.y + hue.h * (1 - float(k + 1) / 6);
        // Between multiples of 60 a single channel changes, and linearly, so six quads are enough.
        // Subtracting 0.001 keeps the lower colour in its own sector of fromHsv(). For k = 1 the
        // quad runs from yellow down to green.
        const Rgba upper = fromHsv({60.0f * k, 1, 1}), lower = fromHsv({60.0f * (k + 1) - 0.001f, 1, 1});
        const Rgba corner[4] = {lower, lower, upper, upper};
        drawColourQuad(state, *this, {hue.x, bottom, hue.w, top - bottom}, corner);
    }
    // Markers: a ring on the square, a bar across the hue strip.
    const float mx = sq.x + sq.w * m_hsv.s, my = sq.y + sq.h * m_hsv.v;
    // drawFrame() draws outward, so white covers 10 to 14 units from the centre and black 14 to
    // 19, leaving the picked colour visible inside.
    drawFrame(state, *this, {mx - 14, my - 14, 28, 28}, 5, black);
    drawFrame(state, *this, {mx - 10, my - 10, 20, 20}, 4, white);
    // The reverse of the hue step in pointAt(): hue 90 lands three quarters of the way up.
    const float hy = hue.y + hue.h * (1 - m_hsv.h / 360.0f);
    drawFrame(state, *this, {hue.x - 2, hy - 5, hue.w + 4, 10}, 4, black);
    drawFlat(state, *this, {hue.x - 2, hy - 3, hue.w + 4, 6}, white);
    // Swatches, the one matching the colour framed.
    for (size_t i = 0; i < m_presets.size(); ++i) {
        const Rect r = swatchRect(i);
        drawFrame(state, *this, r, 3, Rgba{0.2f, 0.2f, 0.22f, 1});
        drawFlat(state, *this, r, m_presets[i]);
        if (sameColour(m_presets[i], m_color)) drawFrame(state, *this, {r.x - 3, r.y - 3, r.w + 6, r.h + 6}, 6, white);
    }
    // Places the recent colours will fill, faintly, so the row reads as one.
    const size_t used = m_recents ? m_recents->colours().size() : 0;
    // Filled slots are drawn by their child views, so this starts after them; without a list
    // nothing is drawn.
    for (size_t i = used; m_recents && i < RecentColours::kMax; ++i)
        drawFlat(state, *this, recentRect(i), Rgba{0.24f, 0.23f, 0.30f, 1});
}

void ColorPicker::describe(nlohmann::json& out) const {
    out["color"] = {m_color.r, m_color.g, m_color.b, m_color.a};
    out["hsv"] = {m_hsv.h, m_hsv.s, m_hsv.v};
    out["presets"] = m_presets.size();
    out["hex"] = formatHexColor(m_color);
    out["recent"] = m_recents ? m_recents->text() : std::string();
}

} // namespace brastel::ui
