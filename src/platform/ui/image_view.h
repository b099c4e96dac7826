// A picture by resource path with a tint multiplied into its pixels. Sized
// from the sprite (1 artwork pixel = 1 canvas unit at scale 1) unless given a
// size; the pivot defaults to the centre.
#pragma once

#include "platform/ui/sprite.h"
#include "platform/ui/view.h"

namespace brastel::ui {

class ImageView : public View {
public:
    explicit ImageView(std::string name = {}, std::string_view spritePath = {}, Rgba tint = {});
    const char* typeName() const override { return "Image"; }

    // Resolves through spriteLoader(); an unknown path leaves the view with no
    // artwork (it draws nothing and has size 0 unless sized). Setting the
    // same path again does nothing.
    void setSprite(std::string_view path);
    void clearSprite() { setSprite({}); }
    const std::string& spritePath() const { return m_path; }
    const SpriteRef& sprite() const { return m_sprite; }
    bool hasArtwork() const { return m_sprite != nullptr; }

    Rgba tint() const { return m_tint; }
    void setTint(Rgba tint);

    // The artwork's pixel size, or the size set with setSize().
    Vec2 size() const override;

    void drawSelf(const DrawState& state) const override;
    void describe(nlohmann::json& out) const override;

private:
    std::string m_path;
    SpriteRef m_sprite;
    Rgba m_tint;
};

// Emits one textured quad covering `rect` (local units) of `view`; shared by
// the views that draw sprites. uv runs over the whole texture.
// The same quad given by its corners in the backend's pixels: bottom-left,
// bottom-right, top-right, top-left of the sprite, in that order.
void drawTargetQuad(RenderBackend& backend, const Sprite* sprite, const Vec2 (&corners)[4], Rgba colour);
void drawSpriteQuad(const DrawState& state, const View& view, const Sprite* sprite, const Rect& rect, Rgba colour);

} // namespace brastel::ui
