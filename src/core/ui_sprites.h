// Resource paths of the app's own interface pictures (button icons, panels,
// marks). The artwork tool draws one picture for every name listed here, so a
// scene that needs a new icon adds its name to this list and nowhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brastel::ui_sprites {

// The outfit-theme panel's shield, one layer per colour of a theme (plate,
// its second shade on the right half, trim, ornament), white so each layer's
// tint paints it; 128 x 128 like the icons, and drawn with them.
inline constexpr std::string_view kThemePlate = "ui/theme_plate";
inline constexpr std::string_view kThemePlate2 = "ui/theme_plate2";
inline constexpr std::string_view kThemeOrnament = "ui/theme_ornament";
inline constexpr std::string_view kThemeTrim = "ui/theme_trim";

// Square icons (anyone may append a name), drawn white on transparent so a tint colours them; 128 x 128.
inline constexpr std::string_view kIcons[] = {
    "ui/next",      "ui/back",        "ui/ok",          "ui/cancel",     "ui/close",
    "ui/save",      "ui/load",        "ui/delete",      "ui/reset",      "ui/face",
    "ui/preview",   "ui/edit",        "ui/sound_on",    "ui/sound_off",  "ui/network",
    "ui/upload",    "ui/download",    "ui/like",        "ui/report",     "ui/share",
    "ui/camera",    "ui/help",        "ui/news",        "ui/store",      "ui/bonus",
    "ui/plus",      "ui/minus",       "ui/up",          "ui/down",       "ui/left",
    "ui/right",     "ui/rotate_left", "ui/rotate_right", "ui/zoom_in",   "ui/zoom_out",
    "ui/mirror",    "ui/hide",        "ui/color",       "ui/jewel",      "ui/erase",
    "ui/caution",   "ui/busy",        "ui/page_prev",   "ui/page_next",  "ui/app_icon",
    "ui/apps",      "ui/undo",        "ui/redo",        "ui/show",
    "ui/dice",      "ui/eyedropper",
    "ui/link",      "ui/link_off",
    "ui/lock",      "ui/lock_open",
    "ui/theme",     kThemePlate,      kThemePlate2,     kThemeOrnament,  kThemeTrim,
};

// Flat shapes drawn white so the scene's tint sets their colour.
inline constexpr std::string_view kButtonBack = "ui/button";   // rounded rectangle, 256 x 96
inline constexpr std::string_view kRoundButton = "ui/round";   // filled circle, 128 x 128
inline constexpr std::string_view kPanelBack = "ui/panel";     // rounded panel with a soft edge, 512 x 512
inline constexpr std::string_view kCellBack = "ui/cell";       // catalogue or list cell background, 192 x 192
inline constexpr std::string_view kTitleLogo = "ui/title_logo"; // the app's name lettered as a logo, 900 x 300
inline constexpr std::string_view kTitleBack = "ui/title_back"; // title scene backdrop, 1080 x 1920
inline constexpr std::string_view kWhite = "ui/white";         // 8 x 8 opaque white, for plain rectangles

// A transparent picture, 8 x 8: the login bonus's countdown picture, which
// lets the gift drawn behind it show.
inline constexpr std::string_view kToumei = "toumei";
// The transparency backdrop of the main scene: a grey checkerboard, 720 x 1280,
// shown behind the figure while the background is transparent, and the
// background panel's "clear" choice.
inline constexpr std::string_view kChecker = "ui/checker";

// Background patterns of the background panel: "back/" + ID for every ID from
// kFirstBackPattern on, kBackPatternCount of them, white on transparent so the
// pattern layer's tint colours them (720 x 1280). kTransparentBack is the
// transparent choice and has no picture.
inline constexpr int32_t kTransparentBack = 110000;
inline constexpr int32_t kFirstBackPattern = 110001;
inline constexpr int kBackPatternCount = 16;
inline std::string backPatternPath(int32_t id) { return "back/" + std::to_string(id); }

} // namespace brastel::ui_sprites
