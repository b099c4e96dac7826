// The numbers of the main scene that need no views: the whole figure's
// angle, size and mirroring, the preview visit counter and the upload wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/linked_pairs.h"
#include "editor/randomize.h"

namespace brastel::editor {

// The whole figure as the main scene shows it. Fields keep the scene's own
// names; they live as long as the scene.
struct FigureViewState {
    static constexpr float MAXScale = 2.2f;
    static constexpr float MINScale = 0.5f;
    static constexpr float kZoomStep = 0.05f;
    static constexpr float kRotateStep = 5;

    float m_rotate = 0;      // degrees, a multiple of 5 in (-360, 360)
    float m_nowSacle = 1.0f; // preview size
    float m_hantennVal = 1.0f;  // 1 normal, -1 mirrored
    float m_hantennVal2 = 0;    // 0 normal, 180 mirrored (about the vertical axis)

    void rotateLeft();  // -5 degrees
    void rotateRight(); // +5 degrees
    void rotateReset() { m_rotate = 0; }
    // One zoom step; the limit is tested first, so the size may end one step past it.
    void zoomIn();
    void zoomOut();
    void toggleMirror();

    // The figure's rotation about x, y and z: (0, mirror angle, angle × mirror
    // sign). The mirrored figure is turned the other way round the screen axis
    // so that it keeps its tilt on screen.
    float rotationX() const { return 0; }
    float rotationY() const { return m_hantennVal2; }
    float rotationZ() const { return m_rotate * m_hantennVal; }
};

// Where the user was in the main scene when they left it for the face
// scene: the part editor's slot, the figure's mirroring and the locks against
// the dice (the face scene sets its modes' locks here). The main scene is
// built anew on the way back; it restores these and starts everything else
// afresh (angle 0, size 1, editing mode).
struct EditingPlace {
    int32_t slot = 200;
    float hantennVal = 1;
    float hantennVal2 = 0;
    RandomLocks locks;
    LinkedPairs links;
};

// What one return from preview mode does to the visit counter stored under
// "strKey_PreViewCnt": the prompt shows on the fifth return and the counter
// stops at 8.
struct PreviewVisit {
    bool showReview = false;
    std::optional<int32_t> store; // the new count to write, if any
};
PreviewVisit countPreviewVisit(int32_t storedCount);

// The shortest time between two uploads, in seconds.
inline constexpr int32_t kUploadInterval = 3598;
// True when `elapsed` seconds since the last upload allow a new one. A
// negative time means the device clock was set back past the last upload;
// waiting for it to catch up could lock the user out for days, so the app
// lets the upload through and leaves the interval to the server, which
// enforces it on its own clock.
inline bool uploadAllowed(int64_t elapsed) { return elapsed < 0 || elapsed >= kUploadInterval; }
// The wait message for an upload `elapsed` seconds after the last one:
// "Please wait\nuntil the next upload\n" and the rest as mm:ss.
std::string uploadWaitText(int64_t elapsed);

} // namespace brastel::editor
