/*
 * Keeps a picture's path, its loaded sprite and its tint, and turns them into one textured quad
 * when the view is drawn. Setting a path loads the sprite at once; drawing uses the stored sprite
 * and emits nothing while there is none. drawSpriteQuad takes a rectangle from the view's own
 * units to target pixels and hands the four corners to drawTargetQuad, which makes two triangles
 * of them.
 */
#include "platform/ui/image_view.h"

#include <nlohmann/json.hpp>

#include "platform/ui/render_backend.h"

namespace brastel::ui {

ImageView::ImageView(std::string name, std::string_view spritePath, Rgba tint)
    : View(std::move(name)), m_tint(tint) {
    setSprite(spritePath);
}

void ImageView::setSprite(std::string_view path) {
    // A path whose load gave no sprite is tried again when set again; only a loaded sprite or an
    // empty path makes the repeat a no-op.
    if (path == m_path && (m_sprite || path.empty())) return;
    m_path = std::string(path);
    SpriteLoader* loader = spriteLoader();
    m_sprite = (loader && !m_path.empty()) ? loader->load(m_path) : nullptr;
    markRedraw();
    // A content-sized image changes its size with its artwork.
    if (!hasExplicitSize()) requestParentLayout();
}

void ImageView::setTint(Rgba tint) {
    if (tint == m_tint) return;
    m_tint = tint;
    markRedraw();
}

Vec2 ImageView::size() const {
    if (hasExplicitSize() || !m_sprite) return View::size();
    return {static_cast<float>(m_sprite->width()), static_cast<float>(m_sprite->height())};
}

void drawTargetQuad(RenderBackend& backend, const Sprite* sprite, const Vec2 (&corners)[4], Rgba colour) {
    const Color8 c = Color8::from(colour);
    const Vertex v[4] = {
        {corners[0], c, {0, 1}},
        {corners[1], c, {1, 1}},
        {corners[2], c, {1, 0}},
        {corners[3], c, {0, 0}},
    };
    // Both triangles share the diagonal from corner 0 (bottom-left) to corner 2 (top-right).
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    backend.drawTriangles(sprite, v, kIdx);
}

void drawSpriteQuad(const DrawState& state, const View& view, const Sprite* sprite, const Rect& r, Rgba colour) {
    // Opacity goes into alpha alone: a tint alpha of 0.5 at opacity 0.5 draws at 0.25.
    colour.a *= state.opacity;
    if (colour.a <= 0 || r.empty()) return;
    const Affine2 m = state.canvasToTarget * view.worldTransform();
    // Canvas y points up and texture v down: the top edge of the rectangle
    // takes the first row of the texture.
    const Vec2 corners[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x + r.w, r.y + r.h}),
                             m.apply({r.x, r.y + r.h})};
    drawTargetQuad(*state.backend, sprite, corners, colour);
}

void ImageView::drawSelf(const DrawState& state) const {
    if (!m_sprite) return;
    drawSpriteQuad(state, *this, m_sprite.get(), localRect(), m_tint);
}

void ImageView::describe(nlohmann::json& out) const {
    out["sprite"] = m_path;
    out["hasArtwork"] = hasArtwork();
    out["tint"] = {m_tint.r, m_tint.g, m_tint.b, m_tint.a};
}

} // namespace brastel::ui
