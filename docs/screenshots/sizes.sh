#!/usr/bin/env bash
# The editor at every window size from the smallest phone to a 4K desktop:
# a dressed chest plate in its own colours, the strip showing each plate in
# the slot's colours, the picker on the chosen colour. Portrait windows keep
# the editor under the figure; landscape ones put the figure beside it.
#   docs/screenshots/sizes.sh [OUT_DIR]   (BUILD=folder for another build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build}"
out="${1:-$root/docs/screenshots}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRASTEL_DATA_HOSTURL=
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 360x640 540x960 1280x720 1920x1080 3840x2160; do
    "$build/src/app/brastel" --headless --data-dir "$work/$size" --size "$size" --clock 1767225600 --script - <<SCRIPT
wait 0.3
tap onStart
wait 0.5
tap onTtrSkip
wait 0.5
tap obj_loginBonusPanel/hidePanl
tap m_nextBtn
tap m_nextBtn
tap m_nextBtn
tap m_nextBtn
tap item_10002
pick-color m_colorPicker 178 34 52
tap m_colorBtn2
pick-color m_colorPicker 222 184 64
tap m_colorBtn3
pick-color m_colorPicker 40 60 140
wait 0.3
screenshot $out/editor-$size.png
SCRIPT
done
