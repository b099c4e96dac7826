/*
 * Judges whether a tap at a view's centre would reach it, by hit-testing from the root and
 * comparing the hit with the view's ancestry. The result starts as Hidden and changes only once
 * the view is known to be shown. A covering view is recorded only for Covered, where whyNot reads
 * it.
 */
#include "platform/ui/tap_check.h"

#include <vector>

#include "platform/ui/input.h"

namespace brastel::ui {

bool isInside(const View* v, const View* ancestor) {
    for (; v; v = v->parent())
        if (v == ancestor) return true;
    return false;
}

std::string viewPath(const View& v) {
    std::vector<std::string> parts;
    // Stops below the root, so the root's own path is empty.
    for (const View* at = &v; at && at->parent(); at = at->parent())
        parts.push_back(at->name().empty() ? "#" + std::to_string(at->siblingIndex()) : at->name());
    std::string out;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

std::string TapCheck::whyNot() const {
    switch (reach) {
    case Reach::Reachable: return "";
    case Reach::Hidden: return "is hidden";
    case Reach::NoResponder: return "does not take taps (nothing under its centre responds)";
    case Reach::Covered: return "is covered by " + viewPath(*coveredBy);
    }
    return "";
}

TapCheck checkTappable(View& root, View& v) {
    TapCheck out;
    const Rect r = v.localRect();
    out.centre = v.localToWorld({r.x + r.w / 2, r.y + r.h / 2});
    if (!v.shownInHierarchy()) return out;
    View* hit = hitTest(root, out.centre);
    if (!hit) {
        out.reach = TapCheck::Reach::NoResponder;
        return out;
    }
    // Either direction counts as reached: the hit may be a child of the view or a parent around
    // it.
    if (!isInside(hit, &v) && !isInside(&v, hit)) {
        out.reach = TapCheck::Reach::Covered;
        out.coveredBy = hit;
        return out;
    }
    out.reach = TapCheck::Reach::Reachable;
    // A hit deeper than the view starts the climb at the view itself, so the target is never
    // something inside it.
    View* target = isInside(hit, &v) ? &v : hit;
    while (target && !target->acceptsPointer()) target = target->parent();
    out.target = target;
    return out;
}

} // namespace brastel::ui
