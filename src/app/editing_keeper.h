// Keeps the design being edited across closes: the kept design becomes the
// live design when the app starts, and the live design is written beside the
// store every few seconds while it changes in the editors and once more when
// the app closes (window close, quit, SIGTERM, the end of a script).
#pragma once

#include <string_view>

#include "core/item_info.h"
#include "platform/services.h"

namespace brastel {

// How often a changed design is written while the user edits: a crash or a
// power cut loses at most this much work.
inline constexpr double kKeepEverySeconds = 2.0;

class EditingKeeper {
public:
    explicit EditingKeeper(Services& services) : m_services(services) {}

    // Before the first scene: the kept design becomes the live design,
    // unless the tutorial is still to run (it starts from the first design,
    // as on a fresh data folder). A damaged file is set aside and reported.
    void loadAtStart();
    // Once a frame at scheduler time `now`, in scene `scene`.
    void tick(double now, std::string_view scene);
    // When the app closes: a changed design is written at once.
    void finish(std::string_view scene);

private:
    static bool editing(std::string_view scene) { return scene == "S_Main" || scene == "S_Face"; }
    void keepIfChanged();

    Services& m_services;
    DesignSnapshot m_kept;
    bool m_haveKept = false;
    double m_nextLook = kKeepEverySeconds;
};

} // namespace brastel
