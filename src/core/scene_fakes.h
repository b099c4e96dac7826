// Every outside-world service of a SceneContext as a fake, for tests and
// benchmarks: fill a context with them, drive the scene, then look at what
// the fakes saw (requests posted, links opened, pictures captured, …).
#pragma once

#include "core/scene.h"

namespace brastel {

struct SceneFakes {
    ui::FakeSpriteLoader sprites;
    ui::NullAudio audio;
    FakeHttpClient http;
    FakeScreenCapture capture;
    FakeShareSheet shareSheet;
    FakeLinkOpener links;
    FakeClipboard clipboard;
    FakeFileDialog fileDialog;
    ui::RecentColours recentColours; // in memory only

    // Points every service of `c` at these fakes; the scheduler, clock and
    // services stay the caller's.
    void fill(SceneContext& c) {
        c.sprites = &sprites;
        c.audio = &audio;
        c.http = &http;
        c.capture = &capture;
        c.shareSheet = &shareSheet;
        c.links = &links;
        c.clipboard = &clipboard;
        c.fileDialog = &fileDialog;
        c.recentColours = &recentColours;
    }
};

} // namespace brastel
