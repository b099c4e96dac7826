/*
 * Converts between colours and hex text. Both directions go through whole channel values 0 to 255,
 * so a colour read by parseHexColor comes out of formatHexColor as the same digits, in upper case
 * and six long; alpha is not written.
 */
#include "platform/ui/hex_color.h"

#include <algorithm>
#include <cmath>

#include "platform/hex.h"

namespace brastel::ui {

namespace {

int byteOf(float channel) { return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

} // namespace

std::optional<Rgba> parseHexColor(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 6) return std::nullopt;
    int digits[6] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        digits[i] = hexDigitValue(text[i]);
        if (digits[i] < 0) return std::nullopt;
    }
    int channel[3];
    // A short digit d is worth 16d + d: "a" is 10, giving 170.
    for (int c = 0; c < 3; ++c) {
        // The short form doubles each digit: "#abc" is "#aabbcc".
        channel[c] = text.size() == 3 ? digits[c] * 17 : digits[2 * c] * 16 + digits[2 * c + 1];
    }
    return Rgba{channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, 1};
}

std::string formatHexColor(Rgba colour) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out = "#";
    for (float channel : {colour.r, colour.g, colour.b}) {
        // std::clamp lets NaN through and std::lround has no defined result for it, so non-finite
        // channels, infinity included, are written as 00.
        const int v = byteOf(std::isfinite(channel) ? channel : 0.0f);
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

} // namespace brastel::ui
