/*
 * Steps the figure's angle, size and mirroring in place, and turns a stored visit count or an
 * elapsed time into what the scene shows.
 */
#include "editor/main_rules.h"

#include <cstdio>

#include "editor/part_steps.h"
#include "platform/i18n.h"

namespace brastel::editor {

void FigureViewState::rotateLeft() { m_rotate = rotateStep(m_rotate, -kRotateStep); }
void FigureViewState::rotateRight() { m_rotate = rotateStep(m_rotate, kRotateStep); }

void FigureViewState::zoomIn() {
    if (m_nowSacle < MAXScale) m_nowSacle += kZoomStep;
}

void FigureViewState::zoomOut() {
    if (m_nowSacle > MINScale) m_nowSacle -= kZoomStep;
}

void FigureViewState::toggleMirror() {
    // The sign and the angle change together: a sign of -1 with the angle left at 0 would reverse
    // the tilt without turning the figure over.
    if (m_hantennVal == 1) {
        m_hantennVal = -1;
        m_hantennVal2 = 180;
    } else {
        m_hantennVal = 1;
        m_hantennVal2 = 0;
    }
}

PreviewVisit countPreviewVisit(int32_t storedCount) {
    PreviewVisit v;
    v.showReview = storedCount == 4;
    // A stored 7 still writes 8; from 8 on, store stays empty.
    if (storedCount <= 7) v.store = storedCount + 1;
    return v;
}

std::string uploadWaitText(int64_t elapsed) {
    // The wait is always under an hour (a clock set back allows the upload),
    // so minutes and seconds say it all.
    int64_t r = int64_t(kUploadInterval) - elapsed;
    // An elapsed time of 3590 leaves 8 and reads 00:08.
    if (r < 0) r = 0;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d", int((r % 3600) / 60), int(r % 60));
    return brastel::fill(brastel::tr("Please wait\nuntil the next upload\n{1}"), {clock});
}

} // namespace brastel::editor
