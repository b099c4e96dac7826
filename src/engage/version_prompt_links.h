// The version prompt's store and news buttons. The prompt itself belongs to
// the sharing layer; both buttons close it first, then open their page.
#pragma once

#include "core/scene.h"
#include "shared/main_scene_host.h"

class newVarAppPael;

namespace brastel::engage {

// The prompt's handlers, by their names on the prompt.
void goShop(newVarAppPael& prompt, const SceneContext& context);
void goNews(newVarAppPael& prompt, const SceneContext& context);

// Adds "goShop" and "goNews" to the prompt's link row, each shown only while
// its address can be opened. Listed after the sharing panels.
void addVersionPromptLinks(MainSceneHost& host, Scene& scene);

} // namespace brastel::engage
