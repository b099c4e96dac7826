// Frames of the main and face scenes until their editors replace them.
#pragma once

#include "core/scene.h"

namespace brastel {
std::unique_ptr<Scene> buildMainStub(SceneContext& context);
std::unique_ptr<Scene> buildFaceStub(SceneContext& context);
} // namespace brastel
