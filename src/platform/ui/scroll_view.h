// A window onto a larger content view that the user drags along one axis.
// Children of the content are clipped to the scroll view's rectangle; taps
// still reach buttons inside, a drag past the slop scrolls instead.
#pragma once

#include "platform/ui/view.h"

namespace brastel::ui {

enum class ScrollAxis { Horizontal, Vertical };

class ScrollView : public View {
public:
    explicit ScrollView(std::string name = {}, Vec2 size = {1000, 200}, ScrollAxis axis = ScrollAxis::Horizontal);
    const char* typeName() const override { return "Scroll"; }

    // Installs the content (usually a GridView) and returns it. Its start
    // edge (left, or top) is aligned with the scroll view's.
    template <class T>
    T* setContent(std::unique_ptr<T> content) {
        T* raw = content.get();
        installContent(std::move(content));
        return raw;
    }
    View* content() const { return m_content; }
    ScrollAxis axis() const { return m_axis; }

    // Scroll position: 0 at the start edge, 1 at the far end (or 0 when the
    // content fits).
    float scrollFraction() const;
    void setScrollFraction(float f);
    // Moves the content by `amount` canvas units along the axis (positive
    // moves it right or up), kept within its extent.
    void scrollBy(float amount);
    // Brings the content's start edge back into place after the content
    // changed size.
    void clampContent();

    bool clipsChildren() const override { return true; }
    bool acceptsPointer() const override { return true; }
    bool handlesDrag() const override { return true; }
    void onDrag(const PointerEvent& e) override;
    // One notch moves the content by this many canvas units; a strip takes
    // the ordinary up/down wheel as well as a sideways one.
    static constexpr float kWheelStep = 120;
    bool onWheel(Vec2 notches) override;
    void describe(nlohmann::json& out) const override;

private:
    void installContent(ViewPtr content);
    // How far the content can travel (>= 0) and where it currently is in that range.
    float travel() const;
    float offset() const;
    void setOffset(float o);

    ScrollAxis m_axis;
    View* m_content = nullptr;
};

} // namespace brastel::ui
