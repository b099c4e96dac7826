// Which builder makes which scene.
#pragma once

#include "core/scene.h"

namespace brastel {
void registerScenes(SceneRegistry& registry);
}
