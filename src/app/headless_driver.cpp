#include "app/headless_driver.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/item_info.h"
#include "core/msg_panel.h"
#include "engage/util_login_bonus.h"
#include "net/util_net.h"
#include "platform/sdl/sdl_screenshot.h"
#include "platform/ui/button_view.h"
#include "platform/ui/color_input.h"
#include "platform/ui/input.h"
#include "platform/ui/text_view.h"
#include "storage/save_data.h"
#if __has_include("figure/armor_panel.h")
#include "figure/armor_panel.h"
#define BRASTEL_HAS_FIGURE_PANEL 1
#endif

namespace brastel {

namespace {

using Status = HeadlessDriver::Status;
using Result = HeadlessDriver::Result;

Result ok() { return {}; }
Result fail(std::string m) { return {Status::Failed, std::move(m)}; }
Result bad(std::string m) { return {Status::BadLine, std::move(m)}; }

std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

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
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
        *error = "the text must be in double quotes, e.g. expect-text m_msgText \"Data load failure\"";
        return std::nullopt;
    }
    s = s.substr(1, s.size() - 2);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            if (s[i] == '"') {
                *error = "a double quote inside the text must be written \\\"";
                return std::nullopt;
            }
            out += s[i];
            continue;
        }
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

ui::Vec2 rectCentre(const ui::View& v) {
    const ui::Rect r = v.localRect();
    return v.localToWorld({r.x + r.w / 2, r.y + r.h / 2});
}

bool isInside(const ui::View* v, const ui::View* ancestor) {
    for (; v; v = v->parent())
        if (v == ancestor) return true;
    return false;
}

nlohmann::json viewJson(const ui::View& v) {
    nlohmann::json j;
    j["name"] = v.name();
    j["path"] = HeadlessDriver::scenePath(v);
    j["type"] = v.typeName();
    j["shown"] = v.shownInHierarchy();
    j["visible"] = v.isVisible();
    const ui::Affine2& m = v.worldTransform();
    const float sx = std::hypot(m.a, m.b);
    const float det = m.determinant();
    const float sy = sx > 0 ? det / sx : std::hypot(m.c, m.d);
    j["position"] = {m.tx, m.ty};
    j["rotation"] = std::atan2(m.b, m.a) * 180.0 / 3.14159265358979323846;
    j["scale"] = {sx, sy};
    j["mirrored"] = det < 0;
    const ui::Vec3 p = v.position(), r = v.rotation(), s = v.scale();
    j["local"] = {{"position", {p.x, p.y, p.z}}, {"rotation", {r.x, r.y, r.z}}, {"scale", {s.x, s.y, s.z}}};
    const ui::Vec2 size = v.size();
    j["size"] = {size.x, size.y};
    v.describe(j);
    return j;
}

void collectViews(const ui::View& v, nlohmann::json& out) {
    for (const auto& c : v.children()) {
        out.push_back(viewJson(*c));
        collectViews(*c, out);
    }
}

} // namespace

std::optional<std::string> viewText(const ui::View& v) {
    if (auto* t = dynamic_cast<const ui::TextView*>(&v)) return t->text();
    if (auto* b = dynamic_cast<const ui::ButtonView*>(&v)) {
        if (b->label()) return b->label()->text();
        return std::nullopt;
    }
    if (auto* m = dynamic_cast<const obj_msgPanel*>(&v)) return m->text();
    return std::nullopt;
}

HeadlessDriver::HeadlessDriver(AppShell& shell, FakeClock& clock)
    : m_shell(shell), m_clock(clock), m_clockStart(clock.localUnixSeconds()) {}

void HeadlessDriver::frames(int n) {
    for (int i = 0; i < n; ++i) {
        ++m_frame;
        // The wall clock follows simulated time in whole seconds.
        m_clock.set(m_clockStart + m_clockAdvanced + static_cast<int64_t>(m_frame / kFps));
        m_shell.step(simulatedSeconds());
    }
}

std::string HeadlessDriver::scenePath(const ui::View& v) {
    std::vector<std::string> parts;
    for (const ui::View* at = &v; at && at->parent(); at = at->parent())
        parts.push_back(at->name().empty() ? "#" + std::to_string(at->siblingIndex()) : at->name());
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

ui::View* HeadlessDriver::resolve(std::string_view name, std::string* error) const {
    Scene* scene = m_shell.scene();
    if (!scene) {
        *error = "no scene is loaded";
        return nullptr;
    }
    ui::View& root = scene->root();
    if (name.find('/') != std::string_view::npos) {
        if (ui::View* v = root.find(name)) return v;
        *error = "no view at path \"" + std::string(name) + "\" in scene " + scene->name();
        return nullptr;
    }
    std::vector<ui::View*> all = root.findAll(name);
    std::erase(all, &root);
    if (all.empty()) {
        *error = "no view named \"" + std::string(name) + "\" in scene " + scene->name();
        return nullptr;
    }
    if (all.size() == 1) return all.front();
    std::vector<ui::View*> visible;
    for (ui::View* v : all)
        if (v->shownInHierarchy()) visible.push_back(v);
    if (visible.size() == 1) return visible.front();
    std::string msg = std::to_string(all.size()) + " views are named \"" + std::string(name) + "\" (";
    for (size_t i = 0; i < all.size() && i < 5; ++i) msg += (i ? ", " : "") + scenePath(*all[i]);
    *error = msg + (all.size() > 5 ? ", ...)" : ")") + "; name one by its path";
    return nullptr;
}

Result HeadlessDriver::tap(std::string_view name) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("tap: " + error);
    if (!v->shownInHierarchy()) return fail("tap: " + scenePath(*v) + " is hidden");
    const ui::Vec2 centre = rectCentre(*v);
    ui::View* hit = ui::hitTest(m_shell.scene()->root(), centre);
    if (!hit) return fail("tap: " + scenePath(*v) + " does not take taps (nothing under its centre responds)");
    if (!isInside(hit, v) && !isInside(v, hit))
        return fail("tap: " + scenePath(*v) + " is covered by " + scenePath(*hit));
    // The gesture goes to the nearest view at or above the named one that
    // responds (a label inside a button presses the button).
    ui::View* target = isInside(hit, v) ? v : hit;
    while (target && !target->acceptsPointer()) target = target->parent();
    const ui::Vec2 px = m_shell.canvasToPixel(centre);
    m_shell.pointerDownOn(target, 0, px);
    frames(1);
    m_shell.pointerUp(0, px);
    frames(1);
    return ok();
}

Result HeadlessDriver::tapAt(float x, float y) {
    m_shell.pointerDown(0, {x, y});
    frames(1);
    m_shell.pointerUp(0, {x, y});
    frames(1);
    return ok();
}

Result HeadlessDriver::drag(std::string_view name, float dx, float dy) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("drag: " + error);
    if (!v->shownInHierarchy()) return fail("drag: " + scenePath(*v) + " is hidden");
    const ui::Vec2 start = m_shell.canvasToPixel(rectCentre(*v));
    ui::View* hit = ui::hitTest(m_shell.scene()->root(), rectCentre(*v));
    if (!hit) return fail("drag: " + scenePath(*v) + " does not take drags");
    if (!isInside(hit, v) && !isInside(v, hit))
        return fail("drag: " + scenePath(*v) + " is covered by " + scenePath(*hit));
    constexpr int kSteps = 10;
    m_shell.pointerDown(0, start);
    frames(1);
    for (int i = 1; i <= kSteps; ++i) {
        const float f = static_cast<float>(i) / kSteps;
        m_shell.pointerMove(0, {start.x + dx * f, start.y + dy * f});
        frames(1);
    }
    m_shell.pointerUp(0, {start.x + dx, start.y + dy});
    frames(1);
    return ok();
}

Result HeadlessDriver::pickColor(std::string_view name, const std::string& r, const std::string& g,
                                 const std::string& b) {
    std::string error;
    ui::View* v = resolve(name, &error);
    if (!v) return fail("pick-color: " + error);
    auto* input = dynamic_cast<ui::ColorInput*>(v);
    if (!input) return fail("pick-color: " + scenePath(*v) + " is a " + v->typeName() + ", not a colour picker");
    if (!v->shownInHierarchy()) return fail("pick-color: " + scenePath(*v) + " is hidden");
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
    input->pickAsUser({c[0], c[1], c[2], 1});
    frames(1);
    return ok();
}

Result HeadlessDriver::screenshot(const std::string& file) {
    m_shell.draw();
    std::string error;
    if (!sdl::saveScreenshot(m_shell.renderer(), file, &error)) return fail("screenshot: " + error);
    return ok();
}

Result HeadlessDriver::writeFile(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + file + ": check that its folder exists and is writable");
    out << text;
    out.close();
    if (!out) return fail("cannot write " + file + ": the disk may be full");
    return ok();
}

std::string HeadlessDriver::viewsJson() const {
    nlohmann::json j;
    Scene* s = m_shell.scene();
    j["scene"] = s ? s->name() : "";
    j["views"] = nlohmann::json::array();
    if (s) collectViews(s->root(), j["views"]);
    return j.dump(1);
}

std::string HeadlessDriver::stateJson() const {
    nlohmann::json j = util_ItemInfo::dumpState();
    j["g_TtrEnd"] = util_SaveData::g_TtrEnd;
    j["g_netAccCnt"] = util_Net::g_netAccCnt;
    j["g_uuid"] = util_Net::g_uuid;
    j["DATA_versionChk_server"] = util_Net::DATA_versionChk_server;
    j["g_saveItemInfoArr_count"] = util_SaveData::g_saveItemInfoArr.size();
    j["g_loginBonus_time"] = util_loginBonus::g_loginBonus_time;
    j["g_loginBonus_cnt"] = util_loginBonus::g_loginBonus_cnt;
    j["util_SaveData"] = {{"g_isStart", util_SaveData::g_isStart},
                          {"g_TtrEnd", util_SaveData::g_TtrEnd},
                          {"g_InitDataTime", util_SaveData::g_InitDataTime},
                          {"count", util_SaveData::g_saveItemInfoArr.size()}};
    j["util_Net"] = {{"g_isStart", util_Net::g_isStart},
                     {"g_uuid", util_Net::g_uuid},
                     {"g_accountID", util_Net::g_accountID},
                     {"g_netAccCnt", util_Net::g_netAccCnt},
                     {"DATA_versionChk_server", util_Net::DATA_versionChk_server}};
#ifdef BRASTEL_HAS_FIGURE_PANEL
    j["m_addItemID"] = obj_armorPanel::m_addItemID; // the jewel counter
#endif
    j["util_loginBonus"] = {{"g_loginBonus_time", util_loginBonus::g_loginBonus_time},
                            {"g_loginBonus_cnt", util_loginBonus::g_loginBonus_cnt}};
    Scene* s = m_shell.scene();
    j["scene"] = s ? s->name() : "";
    j["MasterVolume"] = m_shell.context().audio ? m_shell.context().audio->masterVolumeDb() : 0.0f;
    j["clock"] = m_clock.localUnixSeconds();
    j["simulatedSeconds"] = simulatedSeconds();
    return j.dump(1);
}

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

Result HeadlessDriver::run(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    const std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#') return ok();
    const std::string& cmd = w[0];
    auto need = [&](size_t n, const char* usage) -> std::optional<Result> {
        if (w.size() != n + 1) return bad(cmd + ": expected " + usage);
        return std::nullopt;
    };
    auto num = [&](size_t i, double* out) -> bool {
        auto n = number(w[i]);
        if (!n) return false;
        *out = *n;
        return true;
    };

    if (cmd == "tap") {
        if (auto e = need(1, "tap NAME")) return *e;
        return tap(w[1]);
    }
    if (cmd == "tap-at") {
        if (auto e = need(2, "tap-at X Y (screen pixels)")) return *e;
        double x, y;
        if (!num(1, &x) || !num(2, &y)) return bad("tap-at: X and Y must be numbers");
        return tapAt(static_cast<float>(x), static_cast<float>(y));
    }
    if (cmd == "drag") {
        if (auto e = need(3, "drag NAME DX DY (screen pixels)")) return *e;
        double dx, dy;
        if (!num(2, &dx) || !num(3, &dy)) return bad("drag: DX and DY must be numbers");
        return drag(w[1], static_cast<float>(dx), static_cast<float>(dy));
    }
    if (cmd == "wait") {
        if (auto e = need(1, "wait SECONDS")) return *e;
        double s;
        if (!num(1, &s) || s < 0) return bad("wait: SECONDS must be a number of seconds, 0 or more");
        if (s > kMaxWait) return bad("wait: at most 3600 seconds at a time");
        frames(static_cast<int>(std::lround(s * kFps)));
        return ok();
    }
    if (cmd == "advance-clock") {
        if (auto e = need(1, "advance-clock SECONDS")) return *e;
        double s;
        if (!num(1, &s) || std::fabs(s) > 1e9) return bad("advance-clock: SECONDS must be a whole number of seconds");
        m_clockAdvanced += static_cast<int64_t>(s);
        m_clock.set(m_clockStart + m_clockAdvanced + static_cast<int64_t>(m_frame / kFps));
        return ok();
    }
    if (cmd == "pick-color") {
        if (auto e = need(4, "pick-color NAME R G B")) return *e;
        return pickColor(w[1], w[2], w[3], w[4]);
    }
    if (cmd == "screenshot") {
        if (auto e = need(1, "screenshot FILE.png")) return *e;
        return screenshot(w[1]);
    }
    if (cmd == "dump-views") {
        if (auto e = need(1, "dump-views FILE.json")) return *e;
        return writeFile(w[1], viewsJson());
    }
    if (cmd == "dump-state") {
        if (auto e = need(1, "dump-state FILE.json")) return *e;
        return writeFile(w[1], stateJson());
    }
    if (cmd == "expect-scene") {
        if (auto e = need(1, "expect-scene NAME")) return *e;
        Scene* s = m_shell.scene();
        const std::string now = s ? s->name() : "(none)";
        if (now != w[1]) return fail("expect-scene: expected " + w[1] + " but the scene is " + now);
        return ok();
    }
    if (cmd == "expect-shown" || cmd == "expect-hidden") {
        if (auto e = need(1, "NAME")) return *e;
        std::string error;
        ui::View* v = resolve(w[1], &error);
        if (!v) return fail(cmd + ": " + error);
        const bool want = cmd == "expect-shown";
        if (v->shownInHierarchy() != want)
            return fail(cmd + ": " + scenePath(*v) + " is " + (want ? "hidden" : "shown"));
        return ok();
    }
    if (cmd == "expect-text") {
        if (w.size() < 3) return bad("expect-text: expected expect-text NAME \"TEXT\"");
        const size_t at = line.find(w[1], line.find(cmd) + cmd.size());
        return expectText(w[1], line.substr(at + w[1].size()));
    }
    if (cmd == "quit") {
        if (auto e = need(0, "quit")) return *e;
        return {Status::Quit, {}};
    }
    return bad("unknown command \"" + cmd +
               "\"; the commands are tap, tap-at, drag, wait, advance-clock, pick-color, screenshot, dump-views, "
               "dump-state, expect-scene, expect-shown, expect-hidden, expect-text, quit");
}

int HeadlessDriver::runScript(std::istream& in, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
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
