// The retained view tree every scene is built from. A view has a name, a
// local transform (position, rotation in degrees about x, y and z, scale), a
// size with a pivot, visibility, and owns its children; the world transform
// is cached behind a dirty flag. Canvas units: the 1080×1920 reference canvas,
// origin at its centre, x right, y up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/geometry.h"

namespace brastel::ui {

class View;
class RenderBackend;

using ViewPtr = std::unique_ptr<View>;
// A template: builds a fresh copy of a view subtree each time it is called.
using ViewTemplate = std::function<ViewPtr()>;
// Handle of whoever owns timers and tasks; expires when the owner goes away.
using Owner = std::weak_ptr<const void>;

// A pointer gesture as views see it; positions are canvas coordinates.
struct PointerEvent {
    int pointerId = 0;
    Vec2 position;      // where the pointer is now
    Vec2 startPosition; // where the gesture began (pointer down)
    Vec2 delta;         // movement since the previous event of this gesture
};

// What the tree walk hands each view when drawing it.
struct DrawState {
    RenderBackend* backend = nullptr;
    Affine2 canvasToTarget; // canvas units to the backend's pixels
    float opacity = 1;      // product of the ancestors' opacities
    Rect clip;              // backend pixels (y down); empty: no clipping
};

class View {
public:
    explicit View(std::string name = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // ---- identity
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Type name shown in view dumps ("View", "Image", "Text", ...).
    virtual const char* typeName() const { return "View"; }
    // Names from the root down to this view, joined by '/'; unnamed views
    // appear as "#<index>".
    std::string path() const;

    // ---- hierarchy (parents own children; the last child is drawn on top)
    View* parent() const { return m_parent; }
    View* root();
    const View* root() const;
    const std::vector<ViewPtr>& children() const { return m_children; }
    size_t childCount() const { return m_children.size(); }
    View* childAt(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
    // Appends (or inserts at `index`) and returns the raw pointer for wiring.
    View* addChild(ViewPtr child, size_t index = static_cast<size_t>(-1));
    template <class T>
    T* add(std::unique_ptr<T> child) {
        T* raw = child.get();
        addChild(std::move(child));
        return raw;
    }
    template <class T, class... Args>
    T* emplace(Args&&... args) {
        return add(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // Removes this view from its parent and hands back ownership.
    ViewPtr detach();
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void bringToFront() { setSiblingIndex(static_cast<size_t>(-1)); }

    // Queues this view for destruction after the current handler and frame
    // (applyPendingDestroys). It stays in the tree until then.
    void destroyLater();
    bool destroyPending() const { return m_destroyPending; }
    // Removes every child from the tree at once; their timers and tasks stop
    // now, the objects themselves are deleted at the end of the frame, so a
    // handler of one of them may safely run to its end.
    void destroyChildren();

    // Finds a descendant by name, or by a '/'-separated path of names where
    // each name is searched among the descendants of the previous match
    // ("cell_3/m_itemImg"); a part "#N" is the N-th child (0-based) of the
    // view reached so far, as unnamed views appear in paths. Depth first,
    // first match; nullptr when absent.
    View* find(std::string_view path) const;
    template <class T>
    T* findAs(std::string_view path) const {
        return dynamic_cast<T*>(find(path));
    }
    // Every descendant (and this view) with exactly this name, depth first.
    std::vector<View*> findAll(std::string_view name) const;
    // Depth-first walk over this view and its descendants.
    void forEach(const std::function<void(View&)>& fn);

    // ---- transform
    Vec3 position() const { return m_position; }
    void setPosition(Vec3 p);
    void setPosition(float x, float y, float z = 0) { setPosition(Vec3{x, y, z}); }
    // Degrees about x, y and z. The matrix is R = Ry·Rx·Rz: the z turn is
    // applied first, then x, then y, and the result is projected onto the
    // screen plane (x and y turns other than 0 and 180 foreshorten). So
    // (0, 180, a) is the mirror image of (0, 0, a): flipped left to right with
    // the tilt reversed on screen, while (0, 180, −a) shows the flipped
    // content still tilted by a.
    Vec3 rotation() const { return m_rotation; }
    void setRotation(Vec3 degrees);
    void setRotation(float x, float y, float z) { setRotation(Vec3{x, y, z}); }
    Vec3 scale() const { return m_scale; }
    void setScale(Vec3 s);
    void setScale(float x, float y, float z = 1) { setScale(Vec3{x, y, z}); }

    Affine2 localTransform() const;
    // Local to canvas; cached, recomputed only after a change here or above.
    const Affine2& worldTransform() const;
    Vec2 localToWorld(Vec2 local) const { return worldTransform().apply(local); }
    // A canvas point in this view's local coordinates (the inverse of the
    // world transform; a singular transform maps everything to (0, 0)).
    Vec2 screenToLocal(Vec2 canvas) const { return worldTransform().inverse().apply(canvas); }
    Vec2 worldPosition() const { return localToWorld({0, 0}); }

    // ---- size and pivot: the local rectangle used for drawing and hit tests
    // spans [-pivot.x·w, (1-pivot.x)·w] × [-pivot.y·h, (1-pivot.y)·h].
    virtual Vec2 size() const { return m_size; }
    void setSize(Vec2 s);
    void setSize(float w, float h) { setSize(Vec2{w, h}); }
    Vec2 pivot() const { return m_pivot; }
    void setPivot(Vec2 p);
    Rect localRect() const;
    bool containsCanvasPoint(Vec2 canvas) const;

    // ---- visibility
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }
    // Own flag and every ancestor's.
    bool shownInHierarchy() const;
    // Multiplies into this view's and its descendants' colours.
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);

    // ---- input. A view takes part in hit testing when it has a handler,
    // handles drags or blocks input; the topmost such view under the pointer
    // gets the gesture.
    virtual bool acceptsPointer() const;
    virtual bool handlesDrag() const;
    // A panel that swallows taps and drags within its rectangle, so views
    // behind it cannot be pressed.
    void setBlocksInput(bool blocks) { m_blocksInput = blocks; }
    bool blocksInput() const { return m_blocksInput; }
    // A pointer that lands on this view or its subtree goes instead to a view
    // of `layer` under the same point, when there is one (the menu gives way
    // to the jewels it covers). `layer` must outlive this view; nullptr ends it.
    void setPointerYield(View* layer) { m_pointerYield = layer; }
    View* pointerYield() const { return m_pointerYield; }
    virtual void onTap(const PointerEvent& e);
    virtual void onPressChanged(bool /*pressed*/) {}
    // The mouse came to rest over this view (true) or left it; touch never
    // hovers.
    virtual void onHoverChanged(bool /*hovered*/) {}
    virtual void onDragBegin(const PointerEvent& e);
    virtual void onDrag(const PointerEvent& e);
    virtual void onDragEnd(const PointerEvent& e);
    // A mouse wheel turned over this view (notches; y > 0 is away from the
    // user). Returns true when the view used it; otherwise it goes to the
    // parent.
    virtual bool onWheel(Vec2 /*notches*/) { return false; }
    // Two fingers on a view that takes pinches (it or an ancestor of where
    // both landed): each move reports how much farther apart they are
    // (`factor` > 1 apart, < 1 together) and how far their middle moved
    // (canvas units). While two fingers pinch, neither drags nor taps.
    virtual bool handlesPinch() const { return false; }
    virtual void onPinch(float /*factor*/, Vec2 /*middleDelta*/) {}
    // Hooks for views that are not subclassed; the virtuals above call them.
    std::function<void(View&, const PointerEvent&)> tapHandler;
    std::function<void(View&, const PointerEvent&)> dragBeginHandler;
    std::function<void(View&, const PointerEvent&)> dragHandler;
    std::function<void(View&, const PointerEvent&)> dragEndHandler;

    // ---- lifetime: timers and tasks owned by this view stop when it is
    // destroyed or removed by destroyChildren().
    Owner owner() const;

    // Tells a layout parent (a grid) that this child's size or presence
    // changed, so it places its children again.
    void requestParentLayout();

    // ---- redraw: any change marks the tree's root.
    void markRedraw();
    bool needsRedraw() const { return root()->m_needsRedraw; }
    void clearRedraw() { root()->m_needsRedraw = false; }

    // ---- drawing, called by the tree walk for shown views only.
    virtual void drawSelf(const DrawState& /*state*/) const {}
    // A view whose children are clipped to its rectangle (a scroll grid).
    virtual bool clipsChildren() const { return false; }
    // True for a layout (a grid) whose children each keep their whole subtree
    // within their own rectangle: a child outside a clip is skipped, subtree
    // and all, when drawing and hit testing.
    virtual bool childrenBoundedByRect() const { return false; }
    // Adds type-specific fields (sprite, tint, text, ...) to a view dump.
    virtual void describe(nlohmann::json& out) const;

protected:
    // Lets subclasses that size themselves from content update m_size.
    void setContentSize(Vec2 s);
    bool hasExplicitSize() const { return m_explicitSize; }
    // Called after this view's own visibility flag changed.
    virtual void onVisibilityChanged(bool /*visible*/) {}
    // Called after a child was added, removed, reordered, shown or hidden.
    virtual void onChildrenChanged() {}
    // Called instead of onChildrenChanged right after `child` was added.
    virtual void onChildAdded(View& /*child*/) { onChildrenChanged(); }

private:
    void invalidateWorld();
    void cancelOwnedWork();

    std::string m_name;
    View* m_parent = nullptr;
    std::vector<ViewPtr> m_children;

    Vec3 m_position;
    Vec3 m_rotation;
    Vec3 m_scale{1, 1, 1};
    Vec2 m_size;
    Vec2 m_pivot{0.5f, 0.5f};
    bool m_explicitSize = false;
    bool m_visible = true;
    bool m_blocksInput = false;
    View* m_pointerYield = nullptr;
    bool m_destroyPending = false;
    bool m_needsRedraw = true;
    float m_opacity = 1;

    mutable Affine2 m_world;
    mutable bool m_worldDirty = true;
    mutable std::shared_ptr<int> m_lifeToken;
};

// Deletes the views queued by destroyLater() and the children removed by
// destroyChildren(). The main loop calls it once per frame, after input,
// timers and tasks.
void applyPendingDestroys();
// Number of views waiting for applyPendingDestroys (for tests).
size_t pendingDestroyCount();

} // namespace brastel::ui
