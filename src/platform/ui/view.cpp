// The view tree: hierarchy, cached transforms, visibility, lookup by name and
// the end-of-frame destruction queue.
#include "platform/ui/view.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <nlohmann/json.hpp>

namespace brastel::ui {

namespace {

// Views waiting to be deleted at the end of the frame. Deleting a view while
// one of its handlers runs would pull the object out from under it, so every
// destruction goes through here.
std::vector<ViewPtr>& graveyard() {
    static std::vector<ViewPtr> g;
    return g;
}
std::vector<View*>& destroyQueue() {
    static std::vector<View*> q;
    return q;
}

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

} // namespace

View::View(std::string name) : m_name(std::move(name)) {}

View::~View() {
    // A queued view deleted some other way (its parent went first) must not be
    // looked at again by applyPendingDestroys.
    if (m_destroyPending) {
        auto& q = destroyQueue();
        q.erase(std::remove(q.begin(), q.end(), this), q.end());
    }
    for (auto& c : m_children) c->m_parent = nullptr;
}

std::string View::path() const {
    std::vector<std::string> parts;
    for (const View* v = this; v; v = v->m_parent) {
        if (!v->m_name.empty())
            parts.push_back(v->m_name);
        else if (v->m_parent)
            parts.push_back("#" + std::to_string(v->siblingIndex()));
        else
            parts.push_back("#root");
    }
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

View* View::root() {
    View* v = this;
    while (v->m_parent) v = v->m_parent;
    return v;
}

const View* View::root() const {
    const View* v = this;
    while (v->m_parent) v = v->m_parent;
    return v;
}

View* View::addChild(ViewPtr child, size_t index) {
    assert(child && "addChild needs a view");
    assert(!child->m_parent && "a view has one parent: detach it first");
    View* raw = child.get();
    raw->m_parent = this;
    raw->invalidateWorld();
    if (index >= m_children.size())
        m_children.push_back(std::move(child));
    else
        m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    onChildAdded(*raw);
    markRedraw();
    return raw;
}

ViewPtr View::detach() {
    if (!m_parent) return nullptr;
    View* parent = m_parent;
    auto& siblings = parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const ViewPtr& p) { return p.get() == this; });
    assert(it != siblings.end());
    ViewPtr self = std::move(*it);
    siblings.erase(it);
    m_parent = nullptr;
    invalidateWorld();
    parent->onChildrenChanged();
    parent->markRedraw();
    return self;
}

size_t View::siblingIndex() const {
    if (!m_parent) return 0;
    const auto& s = m_parent->m_children;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].get() == this) return i;
    return 0;
}

void View::setSiblingIndex(size_t index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    const size_t from = siblingIndex();
    if (index >= s.size()) index = s.size() - 1;
    if (from == index) return;
    ViewPtr self = std::move(s[from]);
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    m_parent->onChildrenChanged();
    markRedraw();
}

void View::destroyLater() {
    if (m_destroyPending) return;
    m_destroyPending = true;
    cancelOwnedWork();
    destroyQueue().push_back(this);
}

void View::destroyChildren() {
    if (m_children.empty()) return;
    std::vector<ViewPtr> removed = std::move(m_children);
    m_children.clear();
    for (auto& c : removed) {
        c->cancelOwnedWork();
        c->m_parent = nullptr;
        graveyard().push_back(std::move(c));
    }
    onChildrenChanged();
    markRedraw();
}

void View::cancelOwnedWork() {
    m_lifeToken.reset();
    for (auto& c : m_children) c->cancelOwnedWork();
}

namespace {

View* findByName(const View& from, std::string_view name) {
    for (const auto& c : from.children()) {
        if (c->name() == name) return c.get();
        if (View* v = findByName(*c, name)) return v;
    }
    return nullptr;
}

void collectByName(View& v, std::string_view name, std::vector<View*>& out) {
    if (v.name() == name) out.push_back(&v);
    for (const auto& c : v.children()) collectByName(*c, name, out);
}

} // namespace

View* View::find(std::string_view path) const {
    const View* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        // "#3": the fourth child of the view reached so far (how unnamed
        // views appear in paths).
        if (part.size() > 1 && part[0] == '#' && part.find_first_not_of("0123456789", 1) == std::string_view::npos) {
            size_t index = 0;
            for (char ch : part.substr(1)) index = index * 10 + static_cast<size_t>(ch - '0');
            at = at->childAt(index);
        } else {
            at = findByName(*at, part);
        }
        if (!at) return nullptr;
    }
    return at == this ? nullptr : const_cast<View*>(at);
}

std::vector<View*> View::findAll(std::string_view name) const {
    std::vector<View*> out;
    collectByName(const_cast<View&>(*this), name, out);
    return out;
}

void View::forEach(const std::function<void(View&)>& fn) {
    fn(*this);
    // Index loop: fn may add children to the view it is given.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->forEach(fn);
}

void View::setPosition(Vec3 p) {
    if (p == m_position) return;
    m_position = p;
    invalidateWorld();
    markRedraw();
}

void View::setRotation(Vec3 degrees) {
    if (degrees == m_rotation) return;
    m_rotation = degrees;
    invalidateWorld();
    markRedraw();
}

void View::setScale(Vec3 s) {
    if (s == m_scale) return;
    m_scale = s;
    invalidateWorld();
    markRedraw();
}

Affine2 View::localTransform() const {
    // R = Ry·Rx·Rz, of which only the part acting on the screen plane is kept.
    Affine2 lin;
    if (m_rotation.x == 0 && m_rotation.y == 0) {
        lin = Affine2::rotation(m_rotation.z);
    } else {
        const double ax = m_rotation.x * kDegToRad, ay = m_rotation.y * kDegToRad, az = m_rotation.z * kDegToRad;
        const double cx = std::cos(ax), sx = std::sin(ax);
        const double cy = std::cos(ay), sy = std::sin(ay);
        const double cz = std::cos(az), sz = std::sin(az);
        // Ry·Rx = [[cy, sy·sx, sy·cx], [0, cx, -sx], [-sy, cy·sx, cy·cx]]; times Rz.
        const double m00 = cy * cz + sy * sx * sz, m01 = -cy * sz + sy * sx * cz;
        const double m10 = cx * sz, m11 = cx * cz;
        lin = {static_cast<float>(m00), static_cast<float>(m10), static_cast<float>(m01), static_cast<float>(m11),
               0, 0};
    }
    // Sines of whole multiples of 90° come out as 1e-16 rather than 0; snap
    // them so a mirrored or quarter-turned sprite lands on exact pixels.
    for (float* f : {&lin.a, &lin.b, &lin.c, &lin.d})
        if (std::fabs(*f) < 1e-6f) *f = 0;
    Affine2 t = lin * Affine2::scaling(m_scale.x, m_scale.y);
    t.tx = m_position.x;
    t.ty = m_position.y;
    return t;
}

const Affine2& View::worldTransform() const {
    if (m_worldDirty) {
        m_world = m_parent ? m_parent->worldTransform() * localTransform() : localTransform();
        m_worldDirty = false;
    }
    return m_world;
}

void View::invalidateWorld() {
    // A dirty view's descendants are always dirty too (cleaning a descendant
    // cleans its ancestors first), so the walk can stop here.
    if (m_worldDirty) return;
    m_worldDirty = true;
    for (auto& c : m_children) c->invalidateWorld();
}

void View::setSize(Vec2 s) {
    m_explicitSize = true;
    if (s == m_size) return;
    m_size = s;
    markRedraw();
    if (m_parent) m_parent->onChildrenChanged();
}

void View::setContentSize(Vec2 s) {
    if (m_explicitSize || s == m_size) return;
    m_size = s;
    markRedraw();
}

void View::setPivot(Vec2 p) {
    if (p == m_pivot) return;
    m_pivot = p;
    markRedraw();
}

Rect View::localRect() const {
    const Vec2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

bool View::containsCanvasPoint(Vec2 canvas) const {
    const Affine2& w = worldTransform();
    if (!w.invertible()) return false;
    const Rect r = localRect();
    if (r.empty()) return false;
    return r.contains(w.inverse().apply(canvas));
}

void View::setVisible(bool visible) {
    if (visible == m_visible) return;
    m_visible = visible;
    markRedraw();
    if (m_parent) m_parent->onChildrenChanged();
    onVisibilityChanged(visible);
}

bool View::shownInHierarchy() const {
    for (const View* v = this; v; v = v->m_parent)
        if (!v->m_visible) return false;
    return true;
}

void View::setOpacity(float opacity) {
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    markRedraw();
}

bool View::acceptsPointer() const { return tapHandler || blocksInput() || handlesDrag(); }
bool View::handlesDrag() const { return dragHandler || dragBeginHandler || dragEndHandler; }

void View::onTap(const PointerEvent& e) {
    if (tapHandler) tapHandler(*this, e);
}
void View::onDragBegin(const PointerEvent& e) {
    if (dragBeginHandler) dragBeginHandler(*this, e);
}
void View::onDrag(const PointerEvent& e) {
    if (dragHandler) dragHandler(*this, e);
}
void View::onDragEnd(const PointerEvent& e) {
    if (dragEndHandler) dragEndHandler(*this, e);
}

Owner View::owner() const {
    if (m_destroyPending) return {};
    if (!m_lifeToken) m_lifeToken = std::make_shared<int>(0);
    return m_lifeToken;
}

void View::requestParentLayout() {
    if (m_parent) m_parent->onChildrenChanged();
}

void View::markRedraw() { root()->m_needsRedraw = true; }

void View::describe(nlohmann::json& /*out*/) const {}

void applyPendingDestroys() {
    // One at a time: deleting a view deletes its subtree, whose queued members
    // take themselves off the queue in their destructors.
    auto& g = graveyard();
    auto& q = destroyQueue();
    while (!g.empty() || !q.empty()) {
        if (!g.empty()) {
            ViewPtr dead = std::move(g.back());
            g.pop_back();
            dead.reset();
            continue;
        }
        View* v = q.back();
        q.pop_back();
        // A queued root is owned by its scene, which deletes it itself.
        ViewPtr owned = v->detach();
        owned.reset();
    }
}

size_t pendingDestroyCount() { return destroyQueue().size() + graveyard().size(); }

} // namespace brastel::ui
