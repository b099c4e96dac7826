// Reading the drawn screen back: the picture a capture or share starts from.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/render_backend.h"

namespace brastel {

namespace ui {
class View;
}

// Pixels top row first, four bytes (r, g, b, a) each.
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A picture drawn offscreen: the given views (each with its place in the
// scene) in order over a cleared target. `clear` with alpha 0 leaves the
// empty parts transparent.
struct PictureSpec {
    std::vector<const ui::View*> layers;
    ui::Affine2 canvasToPixels; // as CanvasScaler::canvasToScreen for `size`
    ui::IntSize size;
    ui::Rgba clear{0, 0, 0, 0};
    // The pixel of the picture `canvasToPixels` places that lands at the
    // target's top-left: a piece of a larger picture (a band, a layer) is
    // that picture's pixels moved by whole pixels, so the pieces match it
    // pixel for pixel.
    int originX = 0, originY = 0;
    // A piece of a larger picture that is drawn in bands: drawn as those
    // bands are.
    bool pieceOfBanded = false;
};

// Gets the picture a band of rows at a time (`firstRow` of the picture, top
// first); returns false to stop.
using PictureStrip = std::function<bool(const CapturedImage& rows, int firstRow)>;

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // The last frame drawn, read back; nullopt (and `error` set) when the
    // renderer cannot be read.
    virtual std::optional<CapturedImage> capture(std::string* error = nullptr) = 0;
    // Runs `hook` once, right after the next frame has been drawn and before
    // it is shown (a camera's after-render hook). The app draws a frame soon
    // whenever a hook waits.
    virtual void atFrameEnd(std::function<void()> hook) = 0;
    virtual bool frameEndPending() const = 0;
    // Draws `spec` offscreen in bands of at most `stripRows` rows, so a
    // picture far larger than the screen needs only one band of memory.
    // False (and `error`) when it cannot be drawn or `strip` stopped it.
    virtual bool renderPicture(const PictureSpec& spec, int stripRows, const PictureStrip& strip,
                               std::string* error = nullptr) = 0;
};

// Hands out the image it was given and counts the captures; frame-end
// hooks run when the test calls endFrame(); pictures are filled with
// `pictureFill`.
class FakeScreenCapture final : public ScreenCapture {
public:
    std::optional<CapturedImage> capture(std::string* error = nullptr) override {
        ++m_captures;
        if (!m_image && error) *error = "no picture";
        return m_image;
    }
    void atFrameEnd(std::function<void()> hook) override {
        if (!m_dropHooks) m_hooks.push_back(std::move(hook));
    }
    bool frameEndPending() const override { return !m_hooks.empty(); }
    bool renderPicture(const PictureSpec& spec, int stripRows, const PictureStrip& strip,
                       std::string* error = nullptr) override {
        ++m_pictures;
        if (stripRows <= 0 || spec.size.w <= 0 || spec.size.h <= 0) {
            if (error) *error = "empty picture";
            return false;
        }
        for (int y = 0; y < spec.size.h; y += stripRows) {
            const int rows = std::min(stripRows, spec.size.h - y);
            CapturedImage band{spec.size.w, rows, {}};
            for (int i = 0; i < spec.size.w * rows; ++i) band.rgba.insert(band.rgba.end(), m_fill.begin(), m_fill.end());
            if (!strip(band, y)) {
                if (error) *error = "stopped";
                return false;
            }
        }
        return true;
    }
    // Runs the hooks waiting for the end of a frame (those added meanwhile
    // wait for the next one).
    void endFrame() {
        std::vector<std::function<void()>> due;
        due.swap(m_hooks);
        for (auto& h : due) h();
    }
    void setImage(std::optional<CapturedImage> image) { m_image = std::move(image); }
    void setPictureFill(std::array<uint8_t, 4> rgba) { m_fill = rgba; }
    // A capture that never comes: hooks are dropped unrun.
    void dropFrameEndHooks() { m_dropHooks = true; }
    int captures() const { return m_captures; }
    int pictures() const { return m_pictures; }

private:
    std::optional<CapturedImage> m_image = CapturedImage{1, 1, {0, 0, 0, 255}};
    std::vector<std::function<void()>> m_hooks;
    std::array<uint8_t, 4> m_fill{0, 0, 0, 255};
    bool m_dropHooks = false;
    int m_captures = 0;
    int m_pictures = 0;
};

} // namespace brastel
