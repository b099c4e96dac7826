#include "platform/ui/recent_colours.h"

#include <algorithm>

#include "platform/ui/hex_color.h"

namespace brastel::ui {

namespace {

// The colour as its hex text reads back, so equal texts are equal colours.
Rgba quantised(Rgba c) { return parseHexColor(formatHexColor(c)).value_or(Rgba{0, 0, 0, 1}); }

} // namespace

void RecentColours::add(Rgba colour) {
    const Rgba c = quantised(colour);
    std::erase(m_colours, c);
    m_colours.insert(m_colours.begin(), c);
    if (m_colours.size() > kMax) m_colours.resize(kMax);
    if (onChanged) onChanged(*this);
    // A watcher may add another watcher (a picker built in a handler): walk
    // a copy, and forget the ones whose views are gone.
    std::erase_if(m_watchers, [](const auto& w) { return w.first.expired(); });
    const auto watchers = m_watchers;
    for (const auto& [owner, changed] : watchers)
        if (!owner.expired() && changed) changed();
}

std::string RecentColours::text() const {
    std::string out;
    for (const Rgba& c : m_colours) {
        if (!out.empty()) out += ',';
        out += formatHexColor(c);
    }
    return out;
}

void RecentColours::load(std::string_view text) {
    m_colours.clear();
    while (!text.empty() && m_colours.size() < kMax) {
        const size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::optional<Rgba> c = parseHexColor(entry);
        if (c && std::find(m_colours.begin(), m_colours.end(), *c) == m_colours.end()) m_colours.push_back(*c);
    }
}

void RecentColours::watch(Owner owner, std::function<void()> changed) {
    m_watchers.emplace_back(std::move(owner), std::move(changed));
}

} // namespace brastel::ui
