// Interface pictures: button icons (white, the app tints them), panels and
// cells, the title logo and backdrop, background patterns, the catalogue
// cell frames, the login-bonus pictures and the transparent picture.
#include <cmath>
#include <map>
#include <string>

#include "compose.h"
#include "core/ui_sprites.h"
#include "motifs.h"
#include "sprites.h"

namespace artgen {
namespace {

namespace ui = brastel::ui_sprites;
constexpr int kIcon = 128;

// ---------------------------------------------------------------- icons (y down, 128 x 128)

void pen(cairo_t* cr, double w = 11) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}
void stroke(cairo_t* cr, double w = 11) {
    pen(cr, w);
    cairo_stroke(cr);
}
void fill(cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}
void seg(cairo_t* cr, double x0, double y0, double x1, double y1, double w = 11) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    stroke(cr, w);
}
void arrow(cairo_t* cr, double angle, double len = 70) {
    // An arrow through the centre pointing along `angle` (0 = right).
    cairo_save(cr);
    cairo_translate(cr, 64, 64);
    cairo_rotate(cr, angle);
    seg(cr, -len / 2, 0, len / 2, 0);
    cairo_move_to(cr, len / 2 - 26, -26);
    cairo_line_to(cr, len / 2, 0);
    cairo_line_to(cr, len / 2 - 26, 26);
    stroke(cr);
    cairo_restore(cr);
}
void chevron(cairo_t* cr, double angle, double dx = 0) {
    cairo_save(cr);
    cairo_translate(cr, 64 + dx, 64);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -14, -30);
    cairo_line_to(cr, 16, 0);
    cairo_line_to(cr, -14, 30);
    stroke(cr, 13);
    cairo_restore(cr);
}
void triangle(cairo_t* cr, double angle) {
    cairo_save(cr);
    cairo_translate(cr, 64, 64);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 34, 0);
    cairo_line_to(cr, -22, -34);
    cairo_line_to(cr, -22, 34);
    cairo_close_path(cr);
    pen(cr, 8);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    cairo_restore(cr);
}
void curvedArrow(cairo_t* cr, bool clockwise) {
    cairo_save(cr);
    if (!clockwise) {
        cairo_translate(cr, 128, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_arc(cr, 64, 68, 36, M_PI * 1.05, M_PI * 2.25);
    stroke(cr);
    const double a = M_PI * 2.25;
    const double x = 64 + 36 * std::cos(a), y = 68 + 36 * std::sin(a);
    cairo_move_to(cr, x + 22, y - 12);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x - 14, y - 22);
    stroke(cr);
    cairo_restore(cr);
}
void magnifier(cairo_t* cr, bool plus) {
    cairo_arc(cr, 54, 54, 30, 0, 2 * M_PI);
    stroke(cr);
    seg(cr, 76, 76, 104, 104, 14);
    seg(cr, 40, 54, 68, 54, 9);
    if (plus) seg(cr, 54, 40, 54, 68, 9);
}
void eye(cairo_t* cr) {
    cairo_move_to(cr, 14, 64);
    cairo_curve_to(cr, 40, 28, 88, 28, 114, 64);
    cairo_curve_to(cr, 88, 100, 40, 100, 14, 64);
    cairo_close_path(cr);
    stroke(cr, 9);
    cairo_arc(cr, 64, 64, 17, 0, 2 * M_PI);
    fill(cr);
}
void speaker(cairo_t* cr) {
    cairo_move_to(cr, 18, 50);
    cairo_line_to(cr, 40, 50);
    cairo_line_to(cr, 64, 28);
    cairo_line_to(cr, 64, 100);
    cairo_line_to(cr, 40, 78);
    cairo_line_to(cr, 18, 78);
    cairo_close_path(cr);
    pen(cr, 6);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}
void heart(cairo_t* cr) {
    cairo_move_to(cr, 64, 106);
    cairo_curve_to(cr, 20, 76, 10, 50, 24, 34);
    cairo_curve_to(cr, 38, 18, 58, 24, 64, 42);
    cairo_curve_to(cr, 70, 24, 90, 18, 104, 34);
    cairo_curve_to(cr, 118, 50, 108, 76, 64, 106);
    cairo_close_path(cr);
    fill(cr);
}
void trayArrow(cairo_t* cr, bool upwards) {
    cairo_move_to(cr, 20, 78);
    cairo_line_to(cr, 20, 106);
    cairo_line_to(cr, 108, 106);
    cairo_line_to(cr, 108, 78);
    stroke(cr);
    arrow(cr, upwards ? -M_PI / 2 : M_PI / 2, 64);
}

using IconFn = void (*)(cairo_t*);
const std::map<std::string, IconFn>& iconTable() {
    static const std::map<std::string, IconFn> kTable = {
        {"ui/next", [](cairo_t* c) { arrow(c, 0); }},
        {"ui/back", [](cairo_t* c) { arrow(c, M_PI); }},
        {"ui/ok", [](cairo_t* c) { cairo_move_to(c, 22, 66); cairo_line_to(c, 52, 96); cairo_line_to(c, 108, 34); stroke(c, 14); }},
        {"ui/cancel", [](cairo_t* c) { seg(c, 30, 30, 98, 98, 14); seg(c, 98, 30, 30, 98, 14); }},
        {"ui/close", [](cairo_t* c) { cairo_arc(c, 64, 64, 50, 0, 2 * M_PI); stroke(c, 9); seg(c, 44, 44, 84, 84); seg(c, 84, 44, 44, 84); }},
        {"ui/save", [](cairo_t* c) {
             roundedRect(c, 20, 20, 88, 88, 12); stroke(c, 9);
             cairo_rectangle(c, 38, 22, 46, 26); fill(c);
             cairo_rectangle(c, 36, 68, 56, 34); stroke(c, 7);
         }},
        {"ui/load", [](cairo_t* c) {
             cairo_move_to(c, 14, 34); cairo_line_to(c, 48, 34); cairo_line_to(c, 58, 44); cairo_line_to(c, 110, 44);
             cairo_line_to(c, 110, 100); cairo_line_to(c, 14, 100); cairo_close_path(c); stroke(c, 9);
             seg(c, 14, 60, 110, 60, 7);
         }},
        {"ui/delete", [](cairo_t* c) {
             seg(c, 22, 34, 106, 34, 9); seg(c, 50, 22, 78, 22, 9);
             cairo_move_to(c, 32, 40); cairo_line_to(c, 38, 108); cairo_line_to(c, 90, 108); cairo_line_to(c, 96, 40); stroke(c, 9);
             seg(c, 54, 54, 54, 92, 7); seg(c, 74, 54, 74, 92, 7);
         }},
        {"ui/reset", [](cairo_t* c) { curvedArrow(c, false); }},
        {"ui/face", [](cairo_t* c) {
             cairo_arc(c, 64, 64, 48, 0, 2 * M_PI); stroke(c, 9);
             cairo_arc(c, 46, 54, 7, 0, 2 * M_PI); fill(c); cairo_arc(c, 82, 54, 7, 0, 2 * M_PI); fill(c);
             cairo_arc(c, 64, 66, 26, 0.2 * M_PI, 0.8 * M_PI); stroke(c, 8);
         }},
        {"ui/preview", [](cairo_t* c) { eye(c); }},
        {"ui/edit", [](cairo_t* c) {
             cairo_move_to(c, 28, 100); cairo_line_to(c, 34, 78); cairo_line_to(c, 86, 26); cairo_line_to(c, 102, 42);
             cairo_line_to(c, 50, 94); cairo_close_path(c); stroke(c, 8); seg(c, 76, 36, 92, 52, 7);
         }},
        {"ui/sound_on", [](cairo_t* c) {
             speaker(c);
             cairo_arc(c, 66, 64, 22, -0.3 * M_PI, 0.3 * M_PI); stroke(c, 8);
             cairo_arc(c, 66, 64, 40, -0.3 * M_PI, 0.3 * M_PI); stroke(c, 8);
         }},
        {"ui/sound_off", [](cairo_t* c) { speaker(c); seg(c, 80, 48, 108, 80, 9); seg(c, 108, 48, 80, 80, 9); }},
        {"ui/network", [](cairo_t* c) {
             cairo_arc(c, 64, 64, 46, 0, 2 * M_PI); stroke(c, 8);
             ellipse(c, 64, 64, 20, 46); stroke(c, 6);
             seg(c, 18, 64, 110, 64, 6); seg(c, 26, 40, 102, 40, 5); seg(c, 26, 88, 102, 88, 5);
         }},
        {"ui/upload", [](cairo_t* c) { trayArrow(c, true); }},
        {"ui/download", [](cairo_t* c) { trayArrow(c, false); }},
        {"ui/like", [](cairo_t* c) { heart(c); }},
        {"ui/report", [](cairo_t* c) {
             seg(c, 30, 18, 30, 110, 9);
             cairo_move_to(c, 34, 22); cairo_curve_to(c, 60, 10, 76, 36, 104, 24); cairo_line_to(c, 104, 70);
             cairo_curve_to(c, 76, 82, 60, 56, 34, 68); cairo_close_path(c); fill(c);
         }},
        {"ui/share", [](cairo_t* c) {
             seg(c, 40, 64, 88, 34, 7); seg(c, 40, 64, 88, 94, 7);
             for (auto [x, y] : {std::pair{40, 64}, {88, 34}, {88, 94}}) { cairo_arc(c, x, y, 15, 0, 2 * M_PI); fill(c); }
         }},
        {"ui/camera", [](cairo_t* c) {
             roundedRect(c, 14, 38, 100, 70, 12); stroke(c, 8);
             cairo_rectangle(c, 42, 26, 40, 14); fill(c);
             cairo_arc(c, 64, 72, 20, 0, 2 * M_PI); stroke(c, 8);
         }},
        {"ui/help", [](cairo_t* c) {
             cairo_arc(c, 64, 46, 22, M_PI, 2.3 * M_PI); cairo_line_to(c, 64, 80); stroke(c, 12);
             cairo_arc(c, 64, 102, 8, 0, 2 * M_PI); fill(c);
         }},
        {"ui/news", [](cairo_t* c) {
             roundedRect(c, 18, 22, 92, 84, 8); stroke(c, 8);
             cairo_rectangle(c, 32, 36, 30, 26); fill(c);
             for (int y : {40, 56, 74, 90}) seg(c, y < 70 ? 72 : 32, y, 96, y, 6);
         }},
        {"ui/store", [](cairo_t* c) {
             cairo_move_to(c, 22, 44); cairo_line_to(c, 106, 44); cairo_line_to(c, 98, 108); cairo_line_to(c, 30, 108);
             cairo_close_path(c); stroke(c, 8);
             cairo_arc(c, 64, 44, 20, M_PI, 2 * M_PI); stroke(c, 8);
         }},
        {"ui/bonus", [](cairo_t* c) {
             cairo_rectangle(c, 20, 50, 88, 56); stroke(c, 8); cairo_rectangle(c, 14, 36, 100, 18); fill(c);
             seg(c, 64, 36, 64, 106, 10);
             cairo_move_to(c, 64, 36); cairo_curve_to(c, 40, 6, 24, 30, 64, 36); stroke(c, 6);
             cairo_move_to(c, 64, 36); cairo_curve_to(c, 88, 6, 104, 30, 64, 36); stroke(c, 6);
         }},
        {"ui/plus", [](cairo_t* c) { seg(c, 64, 24, 64, 104, 14); seg(c, 24, 64, 104, 64, 14); }},
        {"ui/minus", [](cairo_t* c) { seg(c, 24, 64, 104, 64, 14); }},
        {"ui/up", [](cairo_t* c) { triangle(c, -M_PI / 2); }},
        {"ui/down", [](cairo_t* c) { triangle(c, M_PI / 2); }},
        {"ui/left", [](cairo_t* c) { triangle(c, M_PI); }},
        {"ui/right", [](cairo_t* c) { triangle(c, 0); }},
        {"ui/rotate_left", [](cairo_t* c) { curvedArrow(c, false); }},
        {"ui/rotate_right", [](cairo_t* c) { curvedArrow(c, true); }},
        {"ui/zoom_in", [](cairo_t* c) { magnifier(c, true); }},
        {"ui/zoom_out", [](cairo_t* c) { magnifier(c, false); }},
        {"ui/mirror", [](cairo_t* c) {
             static const double kDash[] = {8, 10}; cairo_set_dash(c, kDash, 2, 0); seg(c, 64, 14, 64, 114, 6); cairo_set_dash(c, nullptr, 0, 0);
             cairo_move_to(c, 52, 30); cairo_line_to(c, 52, 98); cairo_line_to(c, 14, 98); cairo_close_path(c); fill(c);
             cairo_move_to(c, 76, 30); cairo_line_to(c, 76, 98); cairo_line_to(c, 114, 98); cairo_close_path(c); stroke(c, 7);
         }},
        {"ui/hide", [](cairo_t* c) { eye(c); seg(c, 22, 106, 106, 22, 10); }},
        {"ui/color", [](cairo_t* c) {
             cairo_move_to(c, 64, 16); cairo_curve_to(c, 10, 16, 6, 96, 52, 110); cairo_curve_to(c, 72, 116, 66, 90, 80, 86);
             cairo_curve_to(c, 100, 82, 118, 84, 116, 60); cairo_curve_to(c, 114, 32, 92, 16, 64, 16); cairo_close_path(c);
             stroke(c, 8);
             for (auto [x, y] : {std::pair{40, 52}, {62, 36}, {88, 44}, {38, 80}}) { cairo_arc(c, x, y, 9, 0, 2 * M_PI); fill(c); }
         }},
        {"ui/jewel", [](cairo_t* c) {
             cairo_move_to(c, 36, 28); cairo_line_to(c, 92, 28); cairo_line_to(c, 114, 52); cairo_line_to(c, 64, 108);
             cairo_line_to(c, 14, 52); cairo_close_path(c); stroke(c, 8);
             seg(c, 14, 52, 114, 52, 6); seg(c, 48, 52, 64, 104, 5); seg(c, 80, 52, 64, 104, 5);
         }},
        {"ui/erase", [](cairo_t* c) {
             cairo_move_to(c, 20, 80); cairo_line_to(c, 70, 30); cairo_line_to(c, 106, 66); cairo_line_to(c, 70, 102);
             cairo_line_to(c, 42, 102); cairo_close_path(c); stroke(c, 8);
             cairo_move_to(c, 46, 54); cairo_line_to(c, 82, 90); stroke(c, 7); seg(c, 60, 112, 110, 112, 6);
         }},
        {"ui/caution", [](cairo_t* c) {
             cairo_move_to(c, 64, 14); cairo_line_to(c, 116, 108); cairo_line_to(c, 12, 108); cairo_close_path(c); stroke(c, 9);
             seg(c, 64, 46, 64, 78, 12); cairo_arc(c, 64, 94, 7, 0, 2 * M_PI); fill(c);
         }},
        {"ui/busy", [](cairo_t* c) {
             for (int i = 0; i < 8; ++i) {
                 double a = i * M_PI / 4;
                 cairo_set_source_rgba(c, 1, 1, 1, 0.25 + 0.75 * i / 7.0);
                 cairo_set_line_width(c, 11);
                 cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
                 cairo_move_to(c, 64 + std::cos(a) * 26, 64 + std::sin(a) * 26);
                 cairo_line_to(c, 64 + std::cos(a) * 46, 64 + std::sin(a) * 46);
                 cairo_stroke(c);
             }
         }},
        {"ui/page_prev", [](cairo_t* c) { chevron(c, M_PI, -12); chevron(c, M_PI, 16); }},
        {"ui/page_next", [](cairo_t* c) { chevron(c, 0, -16); chevron(c, 0, 12); }},
    };
    return kTable;
}

// A name without a drawing of its own: its initials in a ring, so the
// button is still recognisable and nothing is missing.
void fallbackIcon(cairo_t* cr, const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    std::string initials;
    bool start = true;
    for (char ch : name) {
        if (ch == '_' || ch == '-' || ch == ' ') {
            start = true;
        } else if (start && initials.size() < 2) {
            initials += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            start = false;
        }
    }
    if (initials.empty()) initials = "?";
    cairo_arc(cr, 64, 64, 50, 0, 2 * M_PI);
    stroke(cr, 8);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, initials.size() > 1 ? 42 : 54);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, initials.c_str(), &ext);
    cairo_move_to(cr, 64 - ext.width / 2 - ext.x_bearing, 64 - ext.height / 2 - ext.y_bearing);
    cairo_show_text(cr, initials.c_str());
}

// The app's own icon, in full colour: a helmeted knight's shield.
void appIcon(cairo_t* cr, int size) {
    const double s = size / 128.0;
    cairo_scale(cr, s, s);
    roundedRect(cr, 4, 4, 120, 120, 26);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 128);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.26, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.05, 0.08, 0.25);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_translate(cr, 64, 66);
    cairo_scale(cr, 1, -1);
    Surface shield(1, 1);
    drawMotif(cr, Motif::Crest, 0, 0, 92, 1);
    cairo_restore(cr);
    // Gold over the grey shield shape.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    roundedRect(cr, 4, 4, 120, 120, 26);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.95, 0.78, 0.3);
    cairo_mask_surface(cr, cairo_get_target(cr), 0, 0);
    cairo_restore(cr);
}

Surface drawIcon(const std::string& path) {
    Surface s(kIcon, kIcon);
    Pen cr(s);
    if (path == "ui/app_icon") {
        appIcon(cr, kIcon);
        return s;
    }
    auto it = iconTable().find(path);
    if (it != iconTable().end())
        it->second(cr);
    else
        fallbackIcon(cr, path);
    return s;
}

// ---------------------------------------------------------------- flat shapes

Surface drawButton() {
    Surface s(256, 96);
    Pen cr(s);
    roundedRect(cr, 2, 2, 252, 92, 30);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 96);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.95, 0.95, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.8, 0.8, 0.8);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    roundedRect(cr, 10, 6, 236, 34, 17);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    return s;
}

Surface drawRound() {
    Surface s(128, 128);
    Pen cr(s);
    cairo_pattern_t* p = cairo_pattern_create_radial(52, 44, 6, 64, 64, 62);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.8, 0.94, 0.94, 0.94);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.82, 0.82);
    cairo_arc(cr, 64, 64, 62, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    return s;
}

Surface drawPanel() {
    Surface s(512, 512);
    Pen cr(s);
    // A soft shadow edge, then the panel face.
    for (int i = 12; i >= 1; --i) {
        roundedRect(cr, 12 - i, 14 - i, 488 + 2 * i, 488 + 2 * i, 40 + i);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.025);
        cairo_fill(cr);
    }
    roundedRect(cr, 12, 12, 488, 488, 40);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.75, 0.75, 0.75, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    return s;
}

Surface drawCell() {
    Surface s(192, 192);
    Pen cr(s);
    roundedRect(cr, 4, 4, 184, 184, 22);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 192);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.86, 0.86);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return s;
}

Surface drawWhite() {
    Surface s(8, 8);
    Pen cr(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return s;
}

// ---------------------------------------------------------------- title pictures

void castle(cairo_t* cr, double x, double base, double scale, double shade) {
    cairo_save(cr);
    cairo_translate(cr, x, base);
    cairo_scale(cr, scale, scale);
    cairo_new_path(cr);
    auto tower = [&](double cx, double w, double h) {
        cairo_rectangle(cr, cx - w / 2, -h, w, h);
        for (int i = 0; i < 3; ++i) cairo_rectangle(cr, cx - w / 2 + i * w / 2.5, -h - 18, w / 5, 18);
    };
    tower(-150, 70, 260);
    tower(150, 70, 260);
    tower(0, 90, 360);
    cairo_rectangle(cr, -150, -170, 300, 170);
    for (int i = 0; i < 7; ++i) cairo_rectangle(cr, -140 + i * 44, -188, 22, 18);
    // Spires.
    for (auto [cx, h, w] : {std::tuple{-150.0, 260.0, 44.0}, {150.0, 260.0, 44.0}, {0.0, 360.0, 56.0}}) {
        cairo_move_to(cr, cx - w, -h - 18);
        cairo_line_to(cr, cx, -h - 130);
        cairo_line_to(cr, cx + w, -h - 18);
        cairo_close_path(cr);
    }
    cairo_set_source_rgb(cr, 0.05 * shade, 0.06 * shade, 0.16 * shade);
    cairo_fill(cr);
    // Lit windows.
    for (auto [wx, wy] : {std::pair{-150.0, -200.0}, {150.0, -200.0}, {0.0, -300.0}, {0.0, -230.0}, {-60.0, -110.0}, {60.0, -110.0}}) {
        roundedRect(cr, wx - 8, wy, 16, 28, 8);
        cairo_set_source_rgb(cr, 1.0, 0.82, 0.45);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

Surface drawTitleBack() {
    const int w = 1080, h = 1920;
    Surface s(w, h);
    Pen cr(s);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.05, 0.07, 0.2);
    cairo_pattern_add_color_stop_rgb(sky, 0.5, 0.16, 0.2, 0.46);
    cairo_pattern_add_color_stop_rgb(sky, 0.75, 0.56, 0.4, 0.55);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.95, 0.66, 0.45);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    Rng rng("ui/title_back");
    for (int i = 0; i < 220; ++i) {
        double x = rng.uniform(0, w), y = rng.uniform(0, h * 0.6), r = rng.uniform(0.8, 3.2);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 0.95, rng.uniform(0.3, 0.95) * (1 - y / (h * 0.7)));
        cairo_fill(cr);
    }
    // Moon with a glow.
    cairo_pattern_t* glow = cairo_pattern_create_radial(800, 360, 40, 800, 360, 300);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.95, 0.8, 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.95, 0.8, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, 800, 360, 80, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 0.97, 0.88);
    cairo_fill(cr);
    // Rays of light from below the horizon.
    for (int i = 0; i < 9; ++i) {
        double a = -M_PI / 2 + (i - 4) * 0.16;
        cairo_move_to(cr, w / 2.0, h * 0.86);
        cairo_line_to(cr, w / 2.0 + std::cos(a - 0.04) * 2200, h * 0.86 + std::sin(a - 0.04) * 2200);
        cairo_line_to(cr, w / 2.0 + std::cos(a + 0.04) * 2200, h * 0.86 + std::sin(a + 0.04) * 2200);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 1, 0.9, 0.7, 0.035);
        cairo_fill(cr);
    }
    // Far hills, the castle, near hills.
    cairo_move_to(cr, 0, h * 0.8);
    for (int x = 0; x <= w; x += 40) cairo_line_to(cr, x, h * 0.78 + std::sin(x * 0.008) * 50 + std::sin(x * 0.021) * 20);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.2, 0.18, 0.34);
    cairo_fill(cr);
    castle(cr, w * 0.5, h * 0.82, 1.2, 1.0);
    cairo_move_to(cr, 0, h * 0.88);
    for (int x = 0; x <= w; x += 40) cairo_line_to(cr, x, h * 0.87 + std::sin(x * 0.006 + 1) * 40);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.06, 0.06, 0.14);
    cairo_fill(cr);
    return s;
}

Surface drawTitleLogo() {
    const int w = 900, h = 300;
    Surface s(w, h);
    Pen cr(s);
    const char* text = "Brastel";
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 176);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    const double x = (w - ext.width) / 2 - ext.x_bearing + 30, y = h / 2.0 - ext.height / 2 - ext.y_bearing;
    // A sword behind the letters.
    cairo_save(cr);
    cairo_translate(cr, 110, 150);
    cairo_rotate(cr, -0.25);
    cairo_rectangle(cr, -14, -130, 28, 200);
    cairo_move_to(cr, -14, -130);
    cairo_line_to(cr, 0, -170);
    cairo_line_to(cr, 14, -130);
    cairo_set_source_rgb(cr, 0.85, 0.88, 0.95);
    cairo_fill(cr);
    cairo_rectangle(cr, -60, 70, 120, 20);
    cairo_rectangle(cr, -9, 90, 18, 50);
    cairo_set_source_rgb(cr, 0.85, 0.66, 0.2);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.1, 0.08, 0.2);
    cairo_set_line_width(cr, 22);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, y + ext.y_bearing, 0, y);
    cairo_pattern_add_color_stop_rgb(gold, 0, 1, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(gold, 0.45, 0.96, 0.76, 0.28);
    cairo_pattern_add_color_stop_rgb(gold, 0.55, 0.78, 0.52, 0.12);
    cairo_pattern_add_color_stop_rgb(gold, 1, 0.98, 0.82, 0.4);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    return s;
}

// ---------------------------------------------------------------- background patterns

constexpr int kBackW = 720, kBackH = 1280;
constexpr int kBackCount = 16;

Surface drawBack(int n) {
    // White shapes on transparency: the pattern layer's tint colours them
    // over the colour layer.
    Surface s(kBackW, kBackH);
    Pen cr(s);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    switch (n) {
    case 1: // diagonal stripes
        for (int i = -kBackH; i < kBackW + kBackH; i += 80) {
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i + 40, 0);
            cairo_line_to(cr, i + 40 - kBackH, kBackH);
            cairo_line_to(cr, i - kBackH, kBackH);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        break;
    case 2: // polka dots
        for (int y = 0; y <= kBackH; y += 80)
            for (int x = (y / 80) % 2 ? 40 : 0; x <= kBackW; x += 80) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 18, 0, 2 * M_PI);
            }
        cairo_fill(cr);
        break;
    case 3: // checks
        for (int y = 0; y < kBackH; y += 80)
            for (int x = (y / 80) % 2 ? 80 : 0; x < kBackW; x += 160) cairo_rectangle(cr, x, y, 80, 80);
        cairo_fill(cr);
        break;
    case 4: // diamonds (harlequin)
        for (int y = 0; y <= kBackH + 60; y += 120)
            for (int x = 0; x <= kBackW + 45; x += 90) {
                const double cx = x + ((y / 120) % 2 ? 45 : 0);
                cairo_move_to(cr, cx, y - 60);
                cairo_line_to(cr, cx + 45, y);
                cairo_line_to(cr, cx, y + 60);
                cairo_line_to(cr, cx - 45, y);
                cairo_close_path(cr);
            }
        cairo_fill(cr);
        break;
    case 5: { // stars
        Rng rng("back/stars");
        for (int i = 0; i < 90; ++i) star(cr, rng.uniform(0, kBackW), rng.uniform(0, kBackH), rng.uniform(10, 30), 0, 5);
        cairo_new_path(cr);
        for (int i = 0; i < 90; ++i) {
            double x = rng.uniform(0, kBackW), y = rng.uniform(0, kBackH), r = rng.uniform(10, 30);
            star(cr, x, y, r, r * 0.42, 5, rng.uniform(0, 1));
        }
        cairo_fill(cr);
        break;
    }
    case 6: { // vertical gradient
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kBackH);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        break;
    }
    case 7: // brick
        for (int y = 0; y < kBackH; y += 60)
            for (int x = (y / 60) % 2 ? -60 : 0; x < kBackW; x += 120) roundedRect(cr, x + 4, y + 4, 112, 52, 4);
        cairo_fill(cr);
        break;
    case 8: // fish scales
        for (int y = kBackH + 40; y >= -40; y -= 40)
            for (int x = (y / 40) % 2 ? 40 : 0; x <= kBackW + 40; x += 80) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 40, M_PI, 2 * M_PI);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
                cairo_fill_preserve(cr);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            }
        break;
    case 9: // waves
        cairo_set_line_width(cr, 14);
        for (int y = 0; y < kBackH + 60; y += 60) {
            cairo_move_to(cr, 0, y);
            for (int x = 0; x <= kBackW; x += 10) cairo_line_to(cr, x, y + std::sin(x * 2 * M_PI / 180.0) * 16);
        }
        cairo_stroke(cr);
        break;
    case 10: // tartan
        for (int x = 0; x < kBackW; x += 120) cairo_rectangle(cr, x, 0, 40, kBackH);
        for (int y = 0; y < kBackH; y += 120) cairo_rectangle(cr, 0, y, kBackW, 40);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        for (int x = 70; x < kBackW; x += 120) cairo_rectangle(cr, x, 0, 6, kBackH);
        for (int y = 70; y < kBackH; y += 120) cairo_rectangle(cr, 0, y, kBackW, 6);
        cairo_fill(cr);
        break;
    case 11: // hearts
        for (int y = 40; y < kBackH + 60; y += 110)
            for (int x = (y / 110) % 2 ? 60 : 0; x < kBackW + 60; x += 120) {
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, -1);
                drawMotif(cr, Motif::Heart, 0, 0, 60);
                cairo_restore(cr);
            }
        break;
    case 12: // radial sunburst
        for (int i = 0; i < 36; i += 2) {
            double a0 = i * M_PI / 18, a1 = (i + 1) * M_PI / 18;
            cairo_move_to(cr, kBackW / 2.0, kBackH / 2.0);
            cairo_line_to(cr, kBackW / 2.0 + std::cos(a0) * 2000, kBackH / 2.0 + std::sin(a0) * 2000);
            cairo_line_to(cr, kBackW / 2.0 + std::cos(a1) * 2000, kBackH / 2.0 + std::sin(a1) * 2000);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        break;
    case 13: // hexagons
        for (int row = 0; row * 52 < kBackH + 60; ++row)
            for (int col = 0; col * 90 < kBackW + 90; ++col) {
                double cx = col * 90 + (row % 2 ? 45 : 0), cy = row * 52;
                cairo_new_sub_path(cr);
                for (int k = 0; k < 6; ++k) {
                    double a = k * M_PI / 3;
                    cairo_line_to(cr, cx + std::cos(a) * 26, cy + std::sin(a) * 26);
                }
                cairo_close_path(cr);
            }
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        break;
    case 14: { // fleurs in a lattice
        cairo_set_line_width(cr, 4);
        for (int i = -kBackH; i < kBackW + kBackH; i += 120) {
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i + kBackH, kBackH);
            cairo_move_to(cr, i, 0);
            cairo_line_to(cr, i - kBackH, kBackH);
        }
        cairo_stroke(cr);
        for (int y = 60; y < kBackH; y += 120)
            for (int x = 0; x <= kBackW; x += 120) {
                cairo_save(cr);
                cairo_translate(cr, x + ((y / 120) % 2 ? 0 : 60), y);
                cairo_scale(cr, 1, -1);
                drawMotif(cr, Motif::Fleur, 0, 0, 56);
                cairo_restore(cr);
            }
        break;
    }
    case 15: { // snow
        Rng rng("back/snow");
        for (int i = 0; i < 60; ++i) drawMotif(cr, Motif::Snowflake, rng.uniform(0, kBackW), rng.uniform(0, kBackH), rng.uniform(24, 60), 0, rng.uniform(0, 1));
        break;
    }
    default: { // soft clouds / bokeh
        Rng rng("back/bokeh");
        for (int i = 0; i < 70; ++i) {
            cairo_arc(cr, rng.uniform(0, kBackW), rng.uniform(0, kBackH), rng.uniform(20, 90), 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, rng.uniform(0.12, 0.35));
            cairo_fill(cr);
        }
        break;
    }
    }
    return s;
}

// ---------------------------------------------------------------- cell frames

Surface drawRectSelect() {
    // The selected cell: a bright gold frame with a soft glow, open in the middle.
    Surface s(192, 192);
    Pen cr(s);
    for (int i = 6; i >= 1; --i) {
        roundedRect(cr, 6, 6, 180, 180, 22);
        cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.08);
        cairo_set_line_width(cr, 6 + i * 3);
        cairo_stroke(cr);
    }
    roundedRect(cr, 6, 6, 180, 180, 22);
    cairo_set_source_rgb(cr, 1, 0.84, 0.25);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    roundedRect(cr, 6, 6, 180, 180, 22);
    cairo_set_source_rgb(cr, 1, 0.97, 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return s;
}

Surface drawIconBonus() {
    // A locked bonus cell: a dimmed face, a ribbon frame and a padlock badge.
    Surface s(192, 192);
    Pen cr(s);
    roundedRect(cr, 6, 6, 180, 180, 22);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.12, 0.45);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.9, 0.3, 0.45);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Ribbon corner.
    cairo_move_to(cr, 120, 6);
    cairo_line_to(cr, 150, 6);
    cairo_line_to(cr, 186, 42);
    cairo_line_to(cr, 186, 72);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.95, 0.75, 0.2);
    cairo_fill(cr);
    // Padlock.
    cairo_arc(cr, 96, 84, 24, M_PI, 2 * M_PI);
    cairo_line_to(cr, 120, 100);
    cairo_move_to(cr, 72, 100);
    cairo_line_to(cr, 72, 84);
    cairo_set_source_rgb(cr, 0.95, 0.95, 1);
    cairo_set_line_width(cr, 11);
    cairo_stroke(cr);
    roundedRect(cr, 58, 96, 76, 58, 10);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 96, 0, 154);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.88, 0.4);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.6, 0.12);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.45, 0.3, 0.05);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, 96, 118, 8, 0, 2 * M_PI);
    cairo_rectangle(cr, 93, 118, 6, 20);
    cairo_set_source_rgb(cr, 0.35, 0.22, 0.04);
    cairo_fill(cr);
    return s;
}

// ---------------------------------------------------------------- login-bonus pictures

// Full-colour pictures of sword fittings: blades, hilts (grips) and pommels.
enum class Fitting { Blade, Hilt, Pommel };

Surface drawBonus(Fitting kind, int variant) {
    const int size = 256;
    Surface s(size, size);
    Pen cr(s);
    // A round plate behind the picture.
    cairo_pattern_t* bg = cairo_pattern_create_radial(128, 110, 10, 128, 128, 124);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.35, 0.45, 0.85);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.1, 0.12, 0.35);
    cairo_arc(cr, 128, 128, 120, 0, 2 * M_PI);
    cairo_set_source(cr, bg);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bg);
    cairo_set_source_rgb(cr, 0.95, 0.78, 0.3);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    Surface grey(size, size);
    {
        Pen g(grey);
        figureFrame(g, size, size);
        if (kind == Fitting::Blade) {
            cairo_rotate(g, -M_PI / 4);
            const double w = 16 + variant * 4;
            fillMetal(g, [=](cairo_t* c) {
                cairo_move_to(c, -w, -90);
                if (variant % 2) {
                    for (int i = 1; i <= 5; ++i) cairo_line_to(c, -w + (i % 2 ? -6 : 4), -90 + i * 30);
                }
                cairo_line_to(c, -w * 0.9, 70);
                cairo_line_to(c, 0, 110);
                cairo_line_to(c, w * 0.9, 70);
                cairo_line_to(c, w, -90);
                cairo_close_path(c);
            }, {-w, 0}, {w, 0}, {0.55, 0.9, 1.0});
            groove(g, [](cairo_t* c) {
                cairo_move_to(c, 0, -86);
                cairo_line_to(c, 0, 60);
            }, 4, 0.4);
        } else if (kind == Fitting::Hilt) {
            // A wrapped grip between a guard plate and an end cap.
            cairo_rotate(g, -M_PI / 4);
            fillMetal(g, [](cairo_t* c) { roundedRect(c, -20, -70, 40, 130, 12); }, {-20, 0}, {20, 0});
            for (int i = 0; i < 6; ++i)
                fillMetal(g, [=](cairo_t* c) {
                    cairo_move_to(c, -22, -62 + i * 20);
                    cairo_line_to(c, 22, -50 + i * 20);
                    cairo_line_to(c, 22, -42 + i * 20);
                    cairo_line_to(c, -22, -54 + i * 20);
                    cairo_close_path(c);
                }, {-22, 0}, {22, 0}, {0.5, 0.8, 1.0}, 1.5);
            fillMetal(g, [=](cairo_t* c) { ellipse(c, 0, 64, 44 + variant * 10, 14); }, {0, 78}, {0, 50});
            fillMetal(g, [](cairo_t* c) { ellipse(c, 0, -74, 26, 10); }, {0, -64}, {0, -84});
        } else {
            drawMotif(g, variant ? Motif::Sun : Motif::Gem, 0, 0, 150, variant + 1);
        }
    }
    Rgb tint = kind == Fitting::Blade ? Rgb::of255(225, 232, 245) : kind == Fitting::Hilt ? Rgb::of255(150, 90, 50) : Rgb::of255(240, 196, 80);
    tintInPlace(grey, tint.r, tint.g, tint.b);
    cairo_set_source_surface(cr, grey.get(), 0, 0);
    cairo_paint(cr);
    return s;
}

} // namespace

void addUiSprites(std::vector<Sprite>& out) {
    for (std::string_view name : ui::kIcons) {
        std::string path(name);
        out.push_back({path, [path] { return drawIcon(path); }});
    }
    out.push_back({std::string(ui::kButtonBack), drawButton});
    out.push_back({std::string(ui::kRoundButton), drawRound});
    out.push_back({std::string(ui::kPanelBack), drawPanel});
    out.push_back({std::string(ui::kCellBack), drawCell});
    out.push_back({std::string(ui::kTitleLogo), drawTitleLogo});
    out.push_back({std::string(ui::kTitleBack), drawTitleBack});
    out.push_back({std::string(ui::kWhite), drawWhite});
    // Background patterns: 110000 is the transparent choice and has no picture.
    for (int n = 1; n <= kBackCount; ++n) out.push_back({"back/" + std::to_string(110000 + n), [n] { return drawBack(n); }});
    out.push_back({"rectselect", drawRectSelect});
    out.push_back({"iconbonus", drawIconBonus});
    out.push_back({"toumei", [] { return Surface(16, 16); }});
    // The eight login-bonus pictures, one per step of the bonus sequence.
    struct Bonus {
        const char* path;
        Fitting kind;
        int variant;
    };
    static constexpr Bonus kBonus[] = {
        {"sw/bladeSq/12000", Fitting::Blade, 0},  {"sw/bladeSq/12001", Fitting::Blade, 1},
        {"sw/bladeSq/12002", Fitting::Blade, 2},  {"sw/bladeSq/12003", Fitting::Blade, 3},
        {"sw/tukaSq/32000", Fitting::Hilt, 0},    {"sw/tukaSq/32001", Fitting::Hilt, 1},
        {"sw/kashiraSq/42000", Fitting::Pommel, 0}, {"sw/kashiraSq/42001", Fitting::Pommel, 1},
    };
    for (const Bonus& b : kBonus) out.push_back({b.path, [b] { return drawBonus(b.kind, b.variant); }});
}

} // namespace artgen
