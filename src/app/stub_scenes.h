// The frame of the face scene until its editor replaces it.
#pragma once

#include "core/scene.h"

namespace brastel {
std::unique_ptr<Scene> buildFaceStub(SceneContext& context);
} // namespace brastel
