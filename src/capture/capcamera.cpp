/*
 * Draws the figure again with alpha once a frame has ended, and writes it as a PNG. A request sets
 * a flag and queues a frame-end hook; the hook reads the scene, collects the pixels, encodes them
 * and hands control back through the stored callback.
 */
#include "capture/capcamera.h"

#include "platform/util.h"

namespace cap = brastel::capture;

capcamera::capcamera(brastel::ScreenCapture& screen, std::filesystem::path file,
                     std::function<cap::PictureScene()> scene, std::function<std::vector<brastel::PngText>()> chunks)
    : m_screen(screen), m_file(std::move(file)), m_scene(std::move(scene)), m_chunks(std::move(chunks)) {}

void capcamera::setCapture(std::function<void()> callback) {
    texture.reset();
    capture = true;
    m_callback = std::move(callback);
    // The hook already queued serves this request too, with the callback just stored.
    if (m_hookWaiting) return;
    m_hookWaiting = true;
    m_screen.atFrameEnd([weak = std::weak_ptr<capcamera*>(m_self)] {
        // The waiting flag drops before the read-back, so a callback that asks for another capture
        // can queue a new hook.
        if (auto self = weak.lock()) {
            (*self)->m_hookWaiting = false;
            (*self)->onPostRender();
        }
    });
}

void capcamera::onPostRender() {
    if (!capture) return;
    m_lastError.clear();
    std::error_code ec;
    std::filesystem::remove(m_file, ec);

    const cap::PictureScene scene = m_scene();
    const brastel::ui::IntSize size = scene.screen;
    // The frame's size, with alpha: one image of the screen, read in one band.
    brastel::PictureSpec spec{scene.figure, scene.scaler.canvasToScreen(size), size, {0, 0, 0, 0}};
    // Layers are drawn bottom first, so the background goes ahead of the figure.
    spec.layers.insert(spec.layers.begin(), scene.background.begin(), scene.background.end());
    texture = brastel::CapturedImage{size.w, size.h, {}};
    texture->rgba.reserve(size_t(size.w) * size_t(size.h) * 4);
    const bool read = m_screen.renderPicture(
        spec, size.h,
        [this](const brastel::CapturedImage& rows, int) {
            texture->rgba.insert(texture->rgba.end(), rows.rgba.begin(), rows.rgba.end());
            return true;
        },
        &m_lastError);
    if (read) {
        // The rendered colours are multiplied by alpha, but PNG stores them unmultiplied.
        cap::unpremultiply(texture->rgba.data(), size_t(size.w) * size_t(size.h));
        brastel::PngOptions options;
        options.channels = brastel::PngChannels::Rgba;
        options.texts = m_chunks();
        brastel::writePng(m_file, texture->width, texture->height, texture->rgba.data(), options, &m_lastError);
    }
    texture.reset();
    if (!m_lastError.empty()) util::showAppXLog("capcamera: " + m_lastError);

    capture = false;
    // Moved to a local and cleared before the call, so a new request made inside the callback is
    // not wiped. It runs after a failure too; lastError() tells the two apart.
    std::function<void()> callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) callback();
}
