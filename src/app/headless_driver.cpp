/*
 * Drives an AppShell from a script of text lines, with no user and no window loop of its own. A
 * line is split into words and matched against one command table, whose handler checks the
 * arguments and then sends input, inspects the scene or writes a file. Input handlers look a view
 * up by name in the current scene, ask whether it can be reached, send pointer events in pixels
 * and run frames so that the app reacts. The frame counter carries simulated time, and the fake
 * wall clock is set from it. Outcomes travel back as a Result, which the script loop turns into an
 * exit code. While the driver lives, its own links, clipboard and desktop stand in for the
 * shell's.
 */
#include "app/headless_driver.h"
#include "app/text_fit_check.h"

#include <SDL.h>
#include "net/network_panel.h"

#include <algorithm>
#include <chrono>

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/process_state.h"
#include "capture/share_sheet_panel.h"
#include "core/msg_panel.h"
#include "editor/store_panels.h"
#include "platform/desktop_share_sheet.h"
#include "net/network_panel.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/ui/button_view.h"
#include "platform/ui/color_input.h"
#include "platform/ui/input.h"
#include "platform/ui/tap_check.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/text_view.h"

namespace brastel {

namespace {

using Status = HeadlessDriver::Status;
using Result = HeadlessDriver::Result;

Result ok() { return {}; }
// Failed means that the line was understood but the app did not do or show what it asked; the
// script then ends with exit code 1.
Result fail(std::string m) { return {Status::Failed, std::move(m)}; }
// BadLine means that the line itself is wrong, such as an unknown command or a malformed number;
// the script then ends with exit code 2.
Result bad(std::string m) { return {Status::BadLine, std::move(m)}; }

// Splits at white space and gives quotes no meaning, so "Data load" becomes two words. Commands
// that take quoted text therefore go back to the raw line.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Accepts a string only if the whole of it is a finite number: "3px" leaves characters over, an
// empty string does not parse, and "inf" parses but is refused by isfinite. from_chars ignores the
// locale, so the decimal sign is a point on any machine.
std::optional<double> number(const std::string& s) {
    double v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Unescapes a double-quoted script string: \n, \" and \\.
std::optional<std::string> quoted(std::string_view s, std::string* error) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    // The length test matters for a lone quote character, which is both first and last: without it
    // the size minus 2 below would wrap around.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        *error = "the text must be in double quotes, e.g. expect-text m_msgText \"Data load failure\"";
        return std::nullopt;
    }
    s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            // The outer quotes are already gone, so a bare quote here lies inside the text, as in
            // "a"b".
            if (s[i] == '"') {
                *error = "a double quote inside the text must be written \\\"";
                return std::nullopt;
            }
            out += s[i];
            continue;
        }
        // Steps onto the escaped character. For "ab\" the final quote was taken as the closing
        // one, so the backslash is the last character left and has nothing to escape.
        if (++i >= s.size()) {
            *error = "the text ends in a lone backslash";
            return std::nullopt;
        }
        switch (s[i]) {
        case 'n': out += '\n'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: *error = std::string("unknown escape \\") + s[i] + " (use \\n, \\\" or \\\\)"; return std::nullopt;
        }
    }
    return out;
}

// Puts a text in quotes for a message, with line breaks written as \n so that the expected and the
// actual text stay on one line.
std::string shown(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

// Describes one view as JSON. The world position, rotation and scale are worked out from the world
// matrix, while "local" holds the view's own values.
nlohmann::json viewJson(const ui::View& v) {
    nlohmann::json j;
    j["name"] = v.name();
    j["path"] = HeadlessDriver::scenePath(v);
    j["type"] = v.typeName();
    j["shown"] = v.shownInHierarchy();
    j["visible"] = v.isVisible();
    const ui::Affine2& m = v.worldTransform();
    // The x scale is the length of the matrix's first axis, so it cannot be negative. Dividing the
    // determinant by it gives a y scale that carries the sign of a mirroring: a=2, d=-3 with b=c=0
    // gives sx=2, det=-6 and sy=-3.
    const float sx = std::hypot(m.a, m.b);
    const float det = m.determinant();
    // With sx at 0 the determinant is 0 too, and the quotient would be 0/0; the length of the
    // second axis is used instead.
    const float sy = sx > 0 ? det / sx : std::hypot(m.c, m.d);
    j["position"] = {m.tx, m.ty};
    // The angle of the first axis in degrees: a=0, b=1 gives 90. A view flipped left to right
    // (a=-1, d=1) is reported as turned by 180 with a y scale of -1, because the sign is kept in
    // y.
    j["rotation"] = std::atan2(m.b, m.a) * 180.0 / 3.14159265358979323846;
    j["scale"] = {sx, sy};
    j["mirrored"] = det < 0;
    const ui::Vec3 p = v.position(), r = v.rotation(), s = v.scale();
    j["local"] = {{"position", {p.x, p.y, p.z}}, {"rotation", {r.x, r.y, r.z}}, {"scale", {s.x, s.y, s.z}}};
    const ui::Vec2 size = v.size();
    j["size"] = {size.x, size.y};
    // Details that depend on the view's type are left to the view, once the common keys are in
    // place.
    v.describe(j);
    return j;
}

// Writes the views below v to one flat array, a parent before its children. The view passed in is
// not listed itself, and "path" keeps the nesting readable.
void collectViews(const ui::View& v, nlohmann::json& out) {
    for (const auto& c : v.children()) {
        out.push_back(viewJson(*c));
        collectViews(*c, out);
    }
}

} // namespace

// Returns the text a view holds, or nullopt if it is of a kind without text or a button without a
// label. An empty string is a different answer: the view holds text, and it is empty.
std::optional<std::string> viewText(const ui::View& v) {
    if (auto* t = dynamic_cast<const ui::TextView*>(&v)) return t->text();
    if (auto* b = dynamic_cast<const ui::ButtonView*>(&v)) {
        if (b->label()) return b->label()->text();
        return std::nullopt;
    }
    if (auto* m = dynamic_cast<const obj_msgPanel*>(&v)) return m->text();
    return std::nullopt;
}

// The shell's own links and clipboard are remembered in the initialiser list, before the body
// replaces them. The clock's reading at this moment is the base to which frames and advance-clock
// add.
HeadlessDriver::HeadlessDriver(AppShell& shell, FakeClock& clock)
    : m_shell(shell), m_clock(clock), m_clockStart(clock.localUnixSeconds()),
      m_shellLinks(shell.context().links), m_shellClipboard(shell.context().clipboard) {
    m_shell.context().links = &m_links;
    m_shell.context().clipboard = &m_clipboard;
    // A headless run opens nothing, but answers as this desktop would: with
    // no xdg-open on the PATH neither a link nor a picture can be opened.
    const bool opener = programOnPath("xdg-open");
    m_links.setRefuse(!opener);
    m_desktop.setRefuse(!opener);
    // The desktop can be swapped only on a share sheet of the desktop kind; with another kind, or
    // none, this step is skipped.
    if (auto* sheet = dynamic_cast<DesktopShareSheet*>(m_shell.context().shareSheet)) {
        const Services* s = m_shell.context().services;
        if (s && s->dataDir) m_desktop.setPicturesFolder(s->dataDir->pathOf("Pictures"));
        // The sheet's present desktop has to be noted before setDesktop replaces it, since the
        // destructor gives it back.
        m_shellDesktop = &sheet->desktop();
        sheet->setDesktop(m_desktop);
    }
}

// Gives the shell its own objects back. The replacements are members of this driver, so the shell
// would otherwise keep pointers to destroyed objects; the shell must therefore outlive the driver.
HeadlessDriver::~HeadlessDriver() {
    m_shell.context().links = m_shellLinks;
    m_shell.context().clipboard = m_shellClipboard;
    if (auto* sheet = dynamic_cast<DesktopShareSheet*>(m_shell.context().shareSheet); sheet && m_shellDesktop)
        sheet->setDesktop(*m_shellDesktop);
}

// Runs n frames of simulated time, and does nothing for n of 0 or less. The gesture methods call
// it between their pointer events, so that the app handles one event before the next arrives.
void HeadlessDriver::frames(int n) {
    for (int i = 0; i < n; ++i) {
        // The counter and the clock move before the step, so code run in the step sees the time of
        // the new frame in both.
        ++m_frame;
        // The wall clock follows simulated time in whole seconds.
        m_clock.set(m_clockStart + m_clockAdvanced + static_cast<int64_t>(m_frame / kFps));
        m_shell.step(simulatedSeconds());
        // Frames are drawn only for screenshots, except when something
        // waits for a drawn frame (a capture), as the window loop would.
        if (ScreenCapture* c = m_shell.context().capture; c && c->frameEndPending()) m_shell.draw();
    }
}

std::string HeadlessDriver::scenePath(const ui::View& v) { return ui::viewPath(v); }

// Finds the view that a script means by a plain name or by a path with slashes. On failure it
// returns null and fills *error, which callers prefix with their command. The view found may be
// hidden, so callers that need it on screen check that themselves.
ui::View* HeadlessDriver::resolve(std::string_view name, std::string* error) const {
    Scene* scene = m_shell.scene();
    if (!scene) {
        *error = "no scene is loaded";
        return nullptr;
    }
    ui::View& root = scene->root();
    std::vector<ui::View*> all;
    if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
        // A path's first name may be taken by several panels (every browser
        // has its cell_0): each of them that holds the rest of the path is a
        // candidate, and the rule for plain names picks among them.
        const std::string_view first = name.substr(0, slash), rest = name.substr(slash + 1);
        // A first part that is empty or starts with '#' is not searched for as a name: the whole
        // path is looked up from the root and gives one view or none.
        if (first.empty() || first[0] == '#') {
            if (ui::View* v = root.find(name)) return v;
        } else {
            // With three views named cell_0, of which two hold the rest of the path, two
            // candidates go on to the choice below.
            for (ui::View* head : root.findAll(first))
                if (ui::View* v = head->find(rest)) all.push_back(v);
        }
        if (all.empty()) {
            *error = "no view at path \"" + std::string(name) + "\" in scene " + scene->name();
            return nullptr;
        }
    } else {
        all = root.findAll(name);
    }
    // The scene's root is not a valid answer, even if it bears the name asked for.
    std::erase(all, &root);
    if (all.empty()) {
        *error = "no view named \"" + std::string(name) + "\" in scene " + scene->name();
        return nullptr;
    }
    // A single match is returned whether shown or hidden; expect-hidden depends on this.
    if (all.size() == 1) return all.front();
    std::vector<ui::View*> visible;
    for (ui::View* v : all)
        if (v->shownInHierarchy()) visible.push_back(v);
    // Among several matches, one shown view wins over its hidden namesakes. With two shown, or
    // none, the name stays ambiguous and the script has to give a path.
    if (visible.size() == 1) return visible.front();
    std::string msg = std::to_string(all.size()) + " views are named \"" + std::string(name) + "\" (";
    // At most five paths are listed: with seven matches, five are written and ", ..." stands for
    // the other two.
    for (size_t i = 0; i < all.size() && i < 5; ++i) msg += (i ? ", " : "") + scenePath(*all[i]);
    *error = msg + (all.size() > 5 ? ", ...)" : ")") + "; name one by its path";
    return nullptr;
}

// Taps the view's centre after checking that it can be reached, so a hidden or covered view fails
// the line instead of passing the tap to something else.
Result HeadlessDriver::tap(std::string_view name) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("tap: " + error);
    const ui::TapCheck check = ui::checkTappable(m_shell.scene()->root(), *v);
    if (!check.reachable()) return fail("tap: " + scenePath(*v) + " " + check.whyNot());
    const ui::Vec2 px = m_shell.canvasToPixel(check.centre);
    // The press goes to the target that the check found. A frame runs before the release and
    // another after it, so the app has reacted when the next script line starts.
    m_shell.pointerDownOn(check.target, 0, px);
    frames(1);
    m_shell.pointerUp(0, px);
    frames(1);
    return ok();
}

// Taps a raw screen pixel without looking for a view first, so the line succeeds even if nothing
// lies there.
Result HeadlessDriver::tapAt(float x, float y) {
    m_shell.pointerDown(0, {x, y});
    frames(1);
    m_shell.pointerUp(0, {x, y});
    frames(1);
    return ok();
}

// Drags from the view's centre by an offset in screen pixels, spread over ten frames.
Result HeadlessDriver::drag(std::string_view name, float dx, float dy) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("drag: " + error);
    const ui::TapCheck check = ui::checkTappable(m_shell.scene()->root(), *v);
    // Tested ahead of the general check to give a message that speaks of drags.
    if (check.reach == ui::TapCheck::Reach::NoResponder) return fail("drag: " + scenePath(*v) + " does not take drags");
    if (!check.reachable()) return fail("drag: " + scenePath(*v) + " " + check.whyNot());
    const ui::Vec2 start = m_shell.canvasToPixel(check.centre);
    constexpr int kSteps = 10;
    m_shell.pointerDown(0, start);
    frames(1);
    // Positions are reckoned from the start and not added up, so rounding does not accumulate and
    // the last step, with f = 1, lands on the full offset. A dx of 100 moves 10 pixels a frame.
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        m_shell.pointerMove(0, {start.x + dx * f, start.y + dy * f});
        frames(1);
    }
    m_shell.pointerUp(0, {start.x + dx, start.y + dy});
    frames(1);
    return ok();
}

Result HeadlessDriver::pinch(std::string_view name, float scale) {
    std::string error;
    ui::View* v = resolve(name, &error);
    // A view that was not found gets a default check, so that both failures can share the next
    // line; that line tests v first and does not use this check when v is null.
    const ui::TapCheck check = v ? ui::checkTappable(m_shell.scene()->root(), *v) : ui::TapCheck{};
    if (!v || !check.reachable()) return fail("pinch: " + (v ? scenePath(*v) + " " + check.whyNot() : error));
    // Two fingers (touch pointers, not the mouse) a little apart on either
    // side of the centre, moved in ten frames as a hand would.
    const ui::Vec2 centre = m_shell.canvasToPixel(check.centre);
    // The fingers start 120 pixels apart, 60 on either side of the centre.
    constexpr float kHalfGap = 60;
    constexpr int kSteps = 10, kFingerA = 1, kFingerB = 2;
    m_shell.pointerDown(kFingerA, {centre.x - kHalfGap, centre.y});
    m_shell.pointerDown(kFingerB, {centre.x + kHalfGap, centre.y});
    frames(1);
    float half = kHalfGap;
    for (int i = 1; i <= kSteps; ++i) {
        // The gap runs evenly from its first width to scale times that. For a scale of 2, half is
        // 90 after step 5 and 120 after step 10; for 0.5 it ends at 30. The scale must be above 0,
        // or the fingers would meet or cross.
        half = kHalfGap * (1 + (scale - 1) * static_cast<float>(i) / kSteps);
        m_shell.pointerMove(kFingerA, {centre.x - half, centre.y});
        m_shell.pointerMove(kFingerB, {centre.x + half, centre.y});
        frames(1);
    }
    // half still holds the value of the last step, so the fingers lift where they stopped.
    m_shell.pointerUp(kFingerA, {centre.x - half, centre.y});
    m_shell.pointerUp(kFingerB, {centre.x + half, centre.y});
    frames(1);
    return ok();
}

// Works out the pixel offset between two view centres and leaves the gesture to drag.
Result HeadlessDriver::dragTo(std::string_view name, std::string_view target) {
    std::string error;
    ui::View* onto = resolve(target, &error);
    if (!onto) return fail("drag-to: " + error);
    // The target need only be shown, not reachable: another view may cover it, and it need not
    // respond to input.
    if (!onto->shownInHierarchy()) return fail("drag-to: " + scenePath(*onto) + " is hidden");
    ui::View* v = resolve(name, &error);
    if (!v) return fail("drag-to: " + error);
    const ui::TapCheck check = ui::checkTappable(m_shell.scene()->root(), *v);
    if (!check.reachable()) return fail("drag-to: " + scenePath(*v) + " " + check.whyNot());
    const ui::Vec2 from = m_shell.canvasToPixel(check.centre);
    // The rectangle's own origin is counted in, since it need not be 0: x = -50 with a width of
    // 100 has its centre at 0.
    const ui::Rect r = onto->localRect();
    const ui::Vec2 to = m_shell.canvasToPixel(onto->localToWorld({r.x + r.w / 2, r.y + r.h / 2}));
    // drag looks the name up and checks it again. No frame has run in between, so it starts from
    // the same view and centre as measured here.
    return drag(name, to.x - from.x, to.y - from.y);
}

// Presses a view, lets simulated time pass and releases it. If a file name is given, the picture
// is taken while the press still lasts.
Result HeadlessDriver::hold(std::string_view name, double seconds, const std::string& heldShot) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("hold: " + error);
    const ui::TapCheck check = ui::checkTappable(m_shell.scene()->root(), *v);
    if (!check.reachable()) return fail("hold: " + scenePath(*v) + " " + check.whyNot());
    const ui::Vec2 px = m_shell.canvasToPixel(check.centre);
    m_shell.pointerDownOn(check.target, 0, px);
    // At least one frame runs, so that a hold of 0 seconds is still seen by the app as a press
    // before the release.
    frames(std::max(1, static_cast<int>(std::lround(seconds * kFps))));
    if (!heldShot.empty()) {
        if (Result r = screenshot(heldShot); r.status != Status::Ok) {
            // The pointer is released on this way out too, or the app would go on treating it as
            // held.
            m_shell.pointerUp(0, px);
            return r;
        }
    }
    m_shell.pointerUp(0, px);
    frames(1);
    return ok();
}

Result HeadlessDriver::wheel(std::string_view name, float notches) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("wheel: " + error);
    const ui::TapCheck check = ui::checkTappable(m_shell.scene()->root(), *v);
    // A view that does not respond to presses is let through, because the wheel may be taken by
    // something else at that point. The shell's answer below decides.
    if (!check.reachable() && check.reach != ui::TapCheck::Reach::NoResponder)
        return fail("wheel: " + scenePath(*v) + " " + check.whyNot());
    if (!m_shell.wheel(m_shell.canvasToPixel(check.centre), {0, notches}))
        return fail("wheel: nothing at " + scenePath(*v) + " takes the wheel");
    frames(1);
    return ok();
}

// Sets a colour picker through its user entry point. The channels come as text because the way
// they are written decides their range.
Result HeadlessDriver::pickColor(std::string_view name, const std::string& r, const std::string& g,
                                 const std::string& b) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("pick-color: " + error);
    auto* input = dynamic_cast<ui::ColorInput*>(v);
    if (!input) return fail("pick-color: " + scenePath(*v) + " is a " + v->typeName() + ", not a colour picker");
    if (!v->shownInHierarchy()) return fail("pick-color: " + scenePath(*v) + " is hidden");
    // One decimal point in any of the three puts them all in the range 0..1. "1 0.5 0" is full red
    // with half green, "255 128 0" is divided by 255, and "255 0.5 0" is refused because 255 is
    // above 1.
    const bool unit = (r + g + b).find('.') != std::string::npos;
    float c[3];
    const std::string* parts[3] = {&r, &g, &b};
    for (int i = 0; i < 3; ++i) {
        auto n = number(*parts[i]);
        const double hi = unit ? 1.0 : 255.0;
        if (!n || *n < 0 || *n > hi)
            return bad("pick-color: \"" + *parts[i] + "\" is not a colour channel (0..255, or 0..1 with a point)");
        c[i] = static_cast<float>(unit ? *n : *n / 255.0);
    }
    // The script gives no alpha, so the colour is picked fully opaque.
    input->pickAsUser({c[0], c[1], c[2], 1});
    frames(1);
    return ok();
}

Result HeadlessDriver::screenshot(const std::string& file) {
    // Running frames mostly draws nothing, so the picture has to be drawn now to show the present
    // state.
    m_shell.draw();
    std::string error;
    if (!sdl::saveScreenshot(m_shell.renderer(), file, &error)) return fail("screenshot: " + error);
    return ok();
}

Result HeadlessDriver::writeFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + file + ": check that its folder exists and is writable");
    out << text;
    // Closing flushes what is still buffered, so a write that fails late shows up in the test
    // below.
    out.close();
    if (!out) return fail("cannot write " + file + ": the disk may be full");
    return ok();
}

// Lists the views of the current scene; without a scene the name is empty and the array has no
// entries.
std::string HeadlessDriver::viewsJson() const {
    nlohmann::json j;
    Scene* s = m_shell.scene();
    j["scene"] = s ? s->name() : "";
    j["views"] = nlohmann::json::array();
    if (s) collectViews(s->root(), j["views"]);
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string HeadlessDriver::stateJson() const {
    nlohmann::json j = dumpProcessState();
    Scene* s = m_shell.scene();
    j["scene"] = s ? s->name() : "";
    j["MasterVolume"] = m_shell.context().audio ? m_shell.context().audio->masterVolumeDb() : 0.0f;
    j["clock"] = m_clock.localUnixSeconds();
    j["simulatedSeconds"] = simulatedSeconds();
    j["openedLinks"] = m_links.opened();
    j["clipboard"] = m_clipboard.text();
    j["openedPictures"] = nlohmann::json::array();
    for (const auto& p : m_desktop.opened()) j["openedPictures"].push_back(p.string());
    if (s)
        if (auto* browser = dynamic_cast<obj_networkPanel*>(s->root().find("obj_networkPanel"))) {
            nlohmann::json b = browser->dumpState();
            // These three values are also copied to the top level. The copy has to come before b
            // is moved away on the next line.
            for (const char* key : {"m_pageCnt", "m_selectMode", "m_ttlPageCnt"}) j[key] = b[key];
            j["obj_networkPanel"] = std::move(b);
        }
    // Text from a server may hold bytes that are not UTF-8: replace, not throw.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The wanted text is parsed before the view is looked up, so a badly quoted line is reported as
// such even when the view does not exist.
Result HeadlessDriver::expectText(std::string_view name, std::string_view rest) {
    std::string error;
    auto want = quoted(rest, &error);
    if (!want) return bad("expect-text: " + error);
    ui::View* v = resolve(name, &error);
    if (!v) return fail("expect-text: " + error);
    auto got = viewText(*v);
    if (!got) return fail("expect-text: " + scenePath(*v) + " is a " + v->typeName() + " and holds no text");
    if (*got != *want)
        return fail("expect-text " + scenePath(*v) + ": expected " + shown(*want) + " but it shows " + shown(*got));
    return ok();
}

namespace {
// Word 0 is the command itself, so arguments count from 1. The index must exist: run checks the
// number of words before it calls a handler.
std::optional<double> argNumber(const HeadlessDriver::CommandLine& c, size_t i) { return number(c.words[i]); }
} // namespace

// The commands: the help text, the usage errors and the dispatch all come
// from this table. A new command is one row and one handler.
const std::vector<HeadlessDriver::Command>& HeadlessDriver::commands() {
    // The count is either an exact number of arguments or one of the special k values. The
    // argument text is not just for show: run looks at its spaces to learn how many words
    // kRestOfLine and kLastOptional rows need. Line breaks in the help text become separate lines
    // in commandHelp, and the optional last field is added to the usage error.
    static const std::vector<Command> table = {
        {"tap", "NAME", 1,
         "tap a view by name, or by a/b/c path when a name\nis not unique; fails when absent, hidden or covered",
         &HeadlessDriver::cmdTap},
        {"tap-at", "X Y", 2, "tap at screen pixel X Y", &HeadlessDriver::cmdTapAt, " (screen pixels)"},
        {"drag", "NAME DX DY", 3, "drag from the view's centre by DX DY screen pixels", &HeadlessDriver::cmdDrag,
         " (screen pixels)"},
        {"drag-to", "NAME TARGET", 2, "drag a view from its centre to the centre of\nview TARGET (under it or not)",
         &HeadlessDriver::cmdDragTo},
        {"hold", "NAME SECONDS [FILE.png]", kLastOptional,
         "press a view and keep it held for SECONDS of\nsimulated time (saving the held frame), then release",
         &HeadlessDriver::cmdHold},
        {"pinch", "NAME SCALE", 2,
         "put two fingers on the view's centre and spread them\nto SCALE times their distance (< 1 closes them)",
         &HeadlessDriver::cmdPinch},
        {"wheel", "NAME DY", 2, "turn the mouse wheel DY notches over the view's\ncentre (DY > 0 away from the user)",
         &HeadlessDriver::cmdWheel},
        {"wait", "SECONDS", 1, "run frames for SECONDS of simulated time", &HeadlessDriver::cmdWait},
        {"wait-requests", "[SECONDS]", kOneOptional,
         "run frames until no server request is in flight, at most\nSECONDS of real time (15); fails when time runs out",
         &HeadlessDriver::cmdWaitRequests},
        {"advance-clock", "SECONDS", 1, "move the wall clock on without running frames",
         &HeadlessDriver::cmdAdvanceClock},
        {"pick-color", "NAME R G B", 4,
         "change a colour picker as a user would\n(0..255 each, or 0..1 when written with a point)",
         &HeadlessDriver::cmdPickColor},
        {"screenshot", "FILE.png", 1, "save the current frame", &HeadlessDriver::cmdScreenshot},
        {"dump-views", "FILE.json", 1,
         "write the scene's views (name, path, type, shown,\nworld position, rotation, scale, sprite, tint, text)",
         &HeadlessDriver::cmdDumpViews},
        {"dump-state", "FILE.json", 1, "write the process-wide state by field name", &HeadlessDriver::cmdDumpState},
        {"check-texts", "", 0,
         "fail unless every shown text lies inside its box, its\nparent and the screen, with a glyph for each character\n(and, in a language other than English, is translated)",
         &HeadlessDriver::cmdCheckTexts},
        {"expect-scene", "NAME", 1, "fail unless NAME is the current scene", &HeadlessDriver::cmdExpectScene},
        {"expect-shown", "NAME", 1, "fail unless the view is shown", &HeadlessDriver::cmdExpectShown},
        {"expect-hidden", "NAME", 1, "fail unless the view is hidden", &HeadlessDriver::cmdExpectShown},
        {"expect-text", "NAME \"TEXT\"", kRestOfLine,
         "fail unless the view's text is TEXT (\\n, \\\" and \\\\\nare escapes)", &HeadlessDriver::cmdExpectText},
        {"type", "\"TEXT\"", kRestOfLine, "type TEXT into the shown field that takes typing (a\npath card, a hex field after a tap; escapes as in\nexpect-text)",
         &HeadlessDriver::cmdType},
        {"key", "CHORD", 1,
         "press a key chord (escape, return, ctrl+z, shift+right, plus);\nthe shown field that takes typing gets backspace, return,\nescape and ctrl+v (paste)",
         &HeadlessDriver::cmdKey},
        {"export-design", "FILE", 1, "write the design being edited to FILE, as\n\"Export design…\" does",
         &HeadlessDriver::cmdDesignFile},
        {"import-design", "FILE", 1, "load the design in FILE into the editor, as\n\"Import design…\" does",
         &HeadlessDriver::cmdDesignFile},
        {"backup", "FILE", 1, "write every saved design to FILE, as\n\"Back up all designs…\" does",
         &HeadlessDriver::cmdDesignFile},
        {"restore", "FILE", 1, "add the designs of backup FILE, as\n\"Restore from backup…\" does",
         &HeadlessDriver::cmdDesignFile},
        {"export-layers", "FILE", 1,
         "save every part of the figure on its own layer, as the\nshare sheet's \"Save layers\xE2\x80\xA6\" does at its size: FILE.ora\n(OpenRaster) or FILE.zip (PNG files with layers.json)",
         &HeadlessDriver::cmdExportLayers},
        {"quit", "", 0, "stop here (the end of the script also stops)", &HeadlessDriver::cmdQuit},
    };
    return table;
}

// Builds the help text from the table, with the descriptions lined up in one column.
std::string HeadlessDriver::commandHelp() {
    constexpr size_t kHelpColumn = 27;
    std::string out;
    for (const Command& c : commands()) {
        std::string head = "  " + std::string(c.name);
        if (!c.args.empty()) head += " " + std::string(c.args);
        // Pads the command to the help column, or by one space if it is already too long. "  tap
        // NAME" has 10 characters and is padded to 27; the entry for hold has 30, so its help
        // starts after 31.
        head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
        std::string_view help = c.help;
        bool first = true;
        while (!help.empty()) {
            const size_t nl = help.find('\n');
            // The command stands before the first help line; the lines after it are indented by
            // blanks to the same column.
            out += (first ? head : std::string(kHelpColumn, ' ')) + std::string(help.substr(0, nl)) + "\n";
            first = false;
            help = nl == std::string_view::npos ? std::string_view() : help.substr(nl + 1);
        }
    }
    return out;
}

// Runs one script line: finds its row in the table, checks the number of words, cuts out the rest
// of the line where needed and calls the handler. Blank lines and lines starting with '#' succeed
// without doing anything.
Result HeadlessDriver::run(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // The line is held as a view of the caller's text, which must stay alive until the handler
    // returns; the words are copies.
    CommandLine c{line, words(line), {}};
    if (c.words.empty() || c.words[0][0] == '#') return ok();
    const std::string& name = c.words[0];
    for (const Command& cmd : commands()) {
        if (cmd.name != name) continue;
        const std::string usage = std::string(cmd.name) + (cmd.args.empty() ? "" : " ") + std::string(cmd.args);
        if (cmd.argCount == kRestOfLine) {
            // A single argument that is the rest of the line ("TEXT") needs
            // one word at least, a name and the rest two.
            const size_t least = cmd.args.find(' ') == std::string_view::npos ? 2 : 3;
            if (c.words.size() < least) return bad(name + ": expected " + usage);
            // The search starts behind the command's name, so an argument that is also part of
            // that name is found in its own place. In expect-text text "x" the word is found at
            // position 12 and not inside expect-text, which leaves the quoted part as the rest.
            const size_t at = line.find(c.words[1], line.find(name) + name.size());
            c.rest = line.substr(at + c.words[1].size());
        } else if (cmd.argCount == kOneOptional) {
            if (c.words.size() > 2) return bad(name + ": expected " + usage);
        } else if (cmd.argCount == kLastOptional) {
            // The spaces in the argument text give the number of required words, the command
            // included. "NAME SECONDS [FILE.png]" has two, so hold takes three words, or four with
            // the file.
            const size_t least = size_t(std::count(cmd.args.begin(), cmd.args.end(), ' ')) + 1;
            if (c.words.size() != least && c.words.size() != least + 1) return bad(name + ": expected " + usage);
        } else if (c.words.size() != size_t(cmd.argCount) + 1) {
            // expect-shown / expect-hidden have always said only "NAME".
            const bool bare = name == "expect-shown" || name == "expect-hidden";
            return bad(name + ": expected " + (bare ? std::string(cmd.args) : usage + std::string(cmd.usageNote)));
        }
        // From here on a handler can index the words that its row requires without checking that
        // they exist.
        return (this->*cmd.handler)(c);
    }
    // A mistyped command is answered with the list of known ones, taken from the same table.
    std::string names;
    for (const Command& cmd : commands()) names += (names.empty() ? "" : ", ") + std::string(cmd.name);
    return bad("unknown command \"" + name + "\"; the commands are " + names);
}

Result HeadlessDriver::cmdTap(const CommandLine& c) { return tap(c.words[1]); }

Result HeadlessDriver::cmdTapAt(const CommandLine& c) {
    auto x = argNumber(c, 1), y = argNumber(c, 2);
    if (!x || !y) return bad("tap-at: X and Y must be numbers");
    return tapAt(static_cast<float>(*x), static_cast<float>(*y));
}

Result HeadlessDriver::cmdDrag(const CommandLine& c) {
    auto dx = argNumber(c, 2), dy = argNumber(c, 3);
    if (!dx || !dy) return bad("drag: DX and DY must be numbers");
    return drag(c.words[1], static_cast<float>(*dx), static_cast<float>(*dy));
}

Result HeadlessDriver::cmdDragTo(const CommandLine& c) { return dragTo(c.words[1], c.words[2]); }

Result HeadlessDriver::cmdHold(const CommandLine& c) {
    auto s = argNumber(c, 2);
    if (!s || *s < 0) return bad("hold: SECONDS must be a number of seconds, 0 or more");
    if (*s > kMaxWait) return bad("hold: at most 3600 seconds at a time");
    // An empty file name tells hold to take no picture.
    return hold(c.words[1], *s, c.words.size() > 3 ? c.words[3] : std::string());
}

Result HeadlessDriver::cmdPinch(const CommandLine& c) {
    auto s = argNumber(c, 2);
    if (!s || *s <= 0 || *s > 20) return bad("pinch: SCALE must be a number above 0 and at most 20");
    return pinch(c.words[1], static_cast<float>(*s));
}

Result HeadlessDriver::cmdWheel(const CommandLine& c) {
    auto dy = argNumber(c, 2);
    if (!dy) return bad("wheel: DY must be a number of notches");
    return wheel(c.words[1], static_cast<float>(*dy));
}

Result HeadlessDriver::cmdWait(const CommandLine& c) {
    auto s = argNumber(c, 1);
    if (!s || *s < 0) return bad("wait: SECONDS must be a number of seconds, 0 or more");
    // The limit is tested before the seconds are turned into an int number of frames.
    if (*s > kMaxWait) return bad("wait: at most 3600 seconds at a time");
    // A wait of 0 seconds runs no frame, unlike a hold of 0 seconds, which runs one.
    frames(static_cast<int>(std::lround(*s * kFps)));
    return ok();
}

// Waits in real time until no server request is in flight. If there is none to begin with, the
// loop is skipped and one frame runs.
Result HeadlessDriver::cmdWaitRequests(const CommandLine& c) {
    double limit = kRequestWait;
    if (c.words.size() == 2) {
        auto s = argNumber(c, 1);
        if (!s || *s <= 0 || *s > kMaxWait) return bad("wait-requests: SECONDS must be a number of seconds above 0");
        limit = *s;
    }
    // Requests take real time; simulated time stands still meanwhile, so no
    // timer fires early because the network was slow.
    using SteadyClock = std::chrono::steady_clock;
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(limit);
    // The count is read afresh in each round, so requests that are started while others are being
    // answered are waited for as well, under the same deadline.
    while (m_shell.http().inFlight() > 0) {
        if (SteadyClock::now() >= deadline)
            return fail("wait-requests: " + std::to_string(m_shell.http().inFlight()) +
                        " request(s) still in flight after " + (c.words.size() == 2 ? c.words[1] : std::string("15")) + " seconds");
        // Steps with the time unchanged, as the frame counter does not move here.
        m_shell.step(simulatedSeconds());
        m_shell.http().wait(10);
    }
    // One more frame resumes the tasks whose answers just came in.
    frames(1);
    return ok();
}

Result HeadlessDriver::cmdAdvanceClock(const CommandLine& c) {
    auto s = argNumber(c, 1);
    if (!s || std::fabs(*s) > 1e9) return bad("advance-clock: SECONDS must be a whole number of seconds");
    // Kept apart from the frame counter: later frames still include the shift when they set the
    // clock, while simulated time stays where it was. Repeated calls add up, and a negative number
    // moves the clock back.
    m_clockAdvanced += static_cast<int64_t>(*s);
    m_clock.set(m_clockStart + m_clockAdvanced + static_cast<int64_t>(m_frame / kFps));
    return ok();
}

Result HeadlessDriver::cmdPickColor(const CommandLine& c) { return pickColor(c.words[1], c.words[2], c.words[3], c.words[4]); }
Result HeadlessDriver::cmdScreenshot(const CommandLine& c) { return screenshot(c.words[1]); }
Result HeadlessDriver::cmdDumpViews(const CommandLine& c) { return writeFile(c.words[1], viewsJson()); }
Result HeadlessDriver::cmdDumpState(const CommandLine& c) { return writeFile(c.words[1], stateJson()); }

Result HeadlessDriver::cmdCheckTexts(const CommandLine&) {
    Scene* s = m_shell.scene();
    if (!s) return fail("check-texts: no scene is shown");
    m_shell.draw(); // the texts' rectangles are those of the frame drawn now
    // The function passed in turns canvas points into pixels, the unit of the output size given
    // beside it.
    const std::vector<std::string> faults = checkShownTexts(
        s->root(), m_shell.backend(), [this](ui::Vec2 c) { return m_shell.canvasToPixel(c); },
        m_shell.backend().outputSize());
    if (faults.empty()) return ok();
    std::string message = "check-texts: " + std::to_string(faults.size()) + " text(s) do not fit";
    for (const std::string& f : faults) message += "\n  " + f;
    return fail(message);
}

// The same code as the buttons of the saved-design browser's "More" card
// once the user has chosen the file; the message card shows the outcome, and
// a failed action fails the line.
Result HeadlessDriver::cmdDesignFile(const CommandLine& c) {
    // Each command that the table sends to this handler needs a row here, since a name without one
    // would leave the action at ExportDesign.
    static const std::pair<std::string_view, DesignFileAction> kActions[] = {
        {"export-design", DesignFileAction::ExportDesign},
        {"import-design", DesignFileAction::ImportDesign},
        {"backup", DesignFileAction::Backup},
        {"restore", DesignFileAction::Restore},
    };
    const std::string& cmd = c.words[0];
    Scene* s = m_shell.scene();
    if (!s || s->name() != "S_Main") return fail(cmd + ": works in the main scene (S_Main)");
    DesignFileAction action = DesignFileAction::ExportDesign;
    for (const auto& [name, a] : kActions) {
        if (name == cmd) action = a;
    }
    const DesignFileOutcome outcome = editor::runStoreFileAction(*s, action, c.words[1]);
    // Runs before the outcome is tested, so the scene has had a frame to react after a failed
    // action too.
    frames(1);
    if (!outcome.ok) return fail(cmd + ": " + outcome.message);
    return ok();
}

// The share sheet's own export, with the sheet's presets (as the sheet was
// last left: the whole screen at 1 × until a share opens it), run over
// frames as the app runs it until it has finished.
Result HeadlessDriver::cmdExportLayers(const CommandLine& c) {
    Scene* s = m_shell.scene();
    if (!s || s->name() != "S_Main") return fail("export-layers: works in the main scene (S_Main)");
    auto* sheet = dynamic_cast<capture::ShareSheetPanel*>(s->root().find("m_shareSheet"));
    if (!sheet) return fail("export-layers: the main scene has no share sheet");
    std::string error;
    // This call starts the export and fails at once if it cannot; the work itself goes on during
    // the frames below.
    if (!sheet->saveLayers(c.words[1], &error)) return fail("export-layers: " + error);
    // Ends when the sheet has finished, or after as many frames as make kMaxWait seconds of
    // simulated time.
    for (int n = 0; sheet->savingLayers() && n < int(kMaxWait) * kFps; ++n) frames(1);
    if (sheet->savingLayers()) return fail("export-layers: not finished after an hour of frames");
    // An export that has stopped may still have failed on the way, so the sheet's error is read
    // once it is no longer saving.
    if (!sheet->layerError().empty()) return fail("export-layers: " + sheet->layerError());
    return ok();
}

namespace {
// Returns null both when no scene is loaded and when the scene has no view that takes typing.
ui::TextEntry* shownTextEntry(AppShell& shell) {
    Scene* s = shell.scene();
    return s ? ui::findTextEntry(s->root()) : nullptr;
}
} // namespace

Result HeadlessDriver::cmdType(const CommandLine& c) {
    std::string error;
    // The text is everything after the command's name.
    const std::string_view rest = c.line.substr(c.line.find(c.words[0]) + c.words[0].size());
    // The rest that run cut out cannot be used here, as it starts after the first word: for type
    // "a b" it would be just the end, b and a quote.
    auto text = quoted(rest, &error);
    if (!text) return bad("type: " + error);
    ui::TextEntry* entry = shownTextEntry(m_shell);
    if (!entry) return fail("type: no shown view takes typing (a hex field takes it after a tap on it)");
    // The whole text goes in with one call, and one frame follows, however long the text is.
    entry->typeText(*text);
    frames(1);
    return ok();
}

Result HeadlessDriver::cmdKey(const CommandLine& c) {
    const std::optional<ui::KeyChord> chord = ui::KeyChord::parse(c.words[1]);
    if (!chord) return bad("key: not a key chord: " + c.words[1] + " (e.g. escape, return, ctrl+z, shift+right)");
    // A key that nothing uses is no failure: the app ignores it too.
    m_shell.handleKey(*chord);
    frames(1);
    return ok();
}

Result HeadlessDriver::cmdExpectScene(const CommandLine& c) {
    Scene* s = m_shell.scene();
    // Without a scene the comparison is made with "(none)", so the line fails with a readable
    // message unless the script asks for just that.
    const std::string now = s ? s->name() : "(none)";
    if (now != c.words[1]) return fail("expect-scene: expected " + c.words[1] + " but the scene is " + now);
    return ok();
}

// Serves both expect-shown and expect-hidden and tells them apart by the command word. A view that
// does not exist fails both, so expect-hidden cannot pass because of a misspelt name.
Result HeadlessDriver::cmdExpectShown(const CommandLine& c) {
    const std::string& cmd = c.words[0];
    std::string error;
    ui::View* v = resolve(c.words[1], &error);
    if (!v) return fail(cmd + ": " + error);
    const bool want = cmd == "expect-shown";
    // The message gives the actual state, which is the opposite of the wanted one.
    if (v->shownInHierarchy() != want) return fail(cmd + ": " + scenePath(*v) + " is " + (want ? "hidden" : "shown"));
    return ok();
}

Result HeadlessDriver::cmdExpectText(const CommandLine& c) { return expectText(c.words[1], c.rest); }
Result HeadlessDriver::cmdQuit(const CommandLine&) { return {Status::Quit, {}}; }

// Runs lines until the script ends, a quit is requested or a line does not succeed. Returns 0 for
// a normal end, 1 for a command that failed and 2 for a line that could not be understood; the
// message for the last two goes to err.
int HeadlessDriver::runScript(std::istream& in, std::ostream& err) {
    std::string line;
    int number = 0;
    // SIGTERM (SDL turns it into a quit, and it breaks a wait for the next
    // line) ends the script as `quit` would, so the app closes normally.
    while (!SDL_QuitRequested() && std::getline(in, line)) {
        // Blank lines and comments are counted too, so the number in a message is the line's place
        // in the script.
        ++number;
        const Result r = run(line);
        switch (r.status) {
        case Status::Ok: break;
        case Status::Quit: return 0;
        case Status::Failed: err << "script line " << number << ": " << r.message << "\n"; return 1;
        case Status::BadLine: err << "script line " << number << ": " << r.message << "\n"; return 2;
        }
    }
    return 0;
}

} // namespace brastel
