// The colours the user applied last, most recent first, shared by every
// colour picker of the app. Colours are kept as "#RRGGBB" would write them,
// so a colour and its stored text are the same and repeats are found exactly.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace brastel::ui {

class RecentColours {
public:
    static constexpr size_t kMax = 12;

    const std::vector<Rgba>& colours() const { return m_colours; }

    // Puts `colour` first (moving it there when it is already listed) and
    // drops what falls beyond kMax; then tells the store and the watchers.
    void add(Rgba colour);

    // The stored text: "#RRGGBB" entries joined by ','. Reading skips any
    // entry that is not a colour, and repeats and entries beyond kMax, so a
    // damaged value loses only what is damaged. Loading tells no one.
    std::string text() const;
    void load(std::string_view text);

    // Called after every change, to keep the list (the preference store).
    std::function<void(const RecentColours&)> onChanged;
    // Views that show the list hear of each change while `owner` lives.
    void watch(Owner owner, std::function<void()> changed);

private:
    std::vector<Rgba> m_colours;
    std::vector<std::pair<Owner, std::function<void()>>> m_watchers;
};

} // namespace brastel::ui
