#pragma once

#include "editor/go_main.h"

namespace brastel::testing {
// Adds a hidden "m_extraPanel" that the first-start walk-through opens.
void addExtraPanel(go_Main& c, Scene& scene);
} // namespace brastel::testing
