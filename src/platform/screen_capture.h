// Reading the drawn screen back: the picture a capture or share starts from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brastel {

// Pixels top row first, four bytes (r, g, b, a) each.
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // The last frame drawn, read back; nullopt (and `error` set) when the
    // renderer cannot be read.
    virtual std::optional<CapturedImage> capture(std::string* error = nullptr) = 0;
};

// Hands out the image it was given and counts the captures.
class FakeScreenCapture final : public ScreenCapture {
public:
    std::optional<CapturedImage> capture(std::string* error = nullptr) override {
        ++m_captures;
        if (!m_image && error) *error = "no picture";
        return m_image;
    }
    void setImage(std::optional<CapturedImage> image) { m_image = std::move(image); }
    int captures() const { return m_captures; }

private:
    std::optional<CapturedImage> m_image = CapturedImage{1, 1, {0, 0, 0, 255}};
    int m_captures = 0;
};

} // namespace brastel
