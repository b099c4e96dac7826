#!/usr/bin/env bash
# Regenerates the README's pictures in docs/screenshots/ from the scripts
# kept beside them, by running the real app headless. Needs a built tree
# (make build, or BUILD=folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" pictures
build="${BUILD:-$root/build}"
app="$build/src/app/brastel"
out="$root/docs/screenshots"
[ -x "$app" ] || { echo "no app at $app: run 'make build' first" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The pictures show the app without a sharing server unless one is named.
export BRASTEL_DATA_HOSTURL="${BRASTEL_DATA_HOSTURL:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run SCRIPT SIZE: runs one script in a fresh data folder inside $work.
run() {
    local script="$1" size="$2"
    local dir="$work/$(basename "$script" .script)"
    mkdir -p "$dir"
    (cd "$dir" && "$app" --headless --size "$size" --data-dir "$dir/data" \
        --clock 1767225600 --script "$script" >/dev/null)
    echo "$dir"
}

# The headless driver's example (docs/engine.md) is the script itself, so the two
# never drift.
awk '/--script - <<.EOF./{f=1;next} f&&/^EOF$/{exit} f{print}' "$root/docs/engine.md" > "$work/scripting-example.script"
d=$(run "$work/scripting-example.script" 540x960); cp "$d/title.png" "$d/main.png" "$out/"
d=$(run "$out/editor-chest.script" 1080x1920); cp "$d/editor-chest.png" "$out/"
# The title, the tutorial's first card and the editor in each other language.
for lang in ja es fr de; do
    dir="$work/languages-$lang"
    mkdir -p "$dir"
    (cd "$dir" && "$app" --headless --lang "$lang" --size 540x960 --data-dir "$dir/data" \
        --clock 1767225600 --script "$out/languages.script" >/dev/null)
    for p in title tutorial editor; do cp "$dir/lang-$p.png" "$out/$p-$lang.png"; done
done
# The part editor's colour picker: a typed hex value and the recent row.
d=$(run "$out/picker.script" 1080x1920)
convert "$d/picker.png" -crop 1080x840+0+1080 +repage "$out/picker.png"
d=$(run "$out/preview.script" 1080x1920); cp "$d/preview.png" "$out/"
# Three knights from the dice side by side, without the preview's button bar.
d=$(run "$out/random.script" 540x960)
convert "$d"/random-{1,2,3}.png -crop 540x820+0+0 +repage +append "$out/random-knights.png"
# A shoulder plate set alone, then with the pair linked, above the editor's title row.
d=$(run "$out/link.script" 540x960)
convert "$d"/link-{off,on}.png -crop 540x640+0+0 +repage +append "$out/linked-shoulders.png"

# The theme panel, and one knight in three themes side by side.
d=$(run "$out/themes.script" 540x960); cp "$d/themes.png" "$out/"
convert "$d"/themed-{1,2,3}.png -crop 540x820+0+0 +repage +append "$out/themed-knights.png"
d=$(run "$root/tests/browser/browser_screenshots.script" 720x1280); cp "$d/browser.png" "$out/"
d=$(run "$out/face.script" 1080x1920); cp "$d"/face-*.png "$out/"
d=$(run "$out/background.script" 1080x1920); cp "$d/background.png" "$d/background-clear.png" "$out/"
d=$(run "$out/share.script" 1080x1920); cp "$d/share-sheet.png" "$out/"
# The layers of one layered export, drawn as a contact sheet by its readers' test.
/usr/bin/python3 "$root/tests/capture/layer_export_check.py" --app "$app" --work "$work/layers" \
    --contact-sheet "$out/layers.png" >/dev/null
# The editor's edges at the smallest window, a phone and a wide window.
for size in 360x640 540x960 1200x800; do
    rm -rf "$work/edges"
    d=$(run "$out/edges.script" "$size")
    for p in tooltip preview; do cp "$d/edges-$p.png" "$out/edges-$p-$size.png"; done
done
# The editor at every window size, phone to 4K.
BUILD="$build" "$out/sizes.sh" "$out"
# The login bonus (a grant and a countdown) and the other-apps panel: the
# countdown is opened as a locked part's tap opens it, which no script can
# reach, so the scene test that draws them leaves the pictures.
"$build/tests/engage/engage_tests" --gtest_filter='BonusPictures.*' >/dev/null
for p in login-bonus-grant login-bonus-countdown other-apps; do cp "$build/tests/engage/pictures/$p.png" "$out/"; done
d=$(run "$out/tutorial.script" 1080x1920); cp "$d"/tutorial-start.png "$d"/tutorial-jewel.png "$d"/tutorial-save.png "$out/"
# Two devices sharing through a local server of their own.
BUILD="$build" "$out/shared-browser.sh" "$out/shared-browser.png"
cmake --build "$build" --target artwork_sheets >/dev/null
cp "$build/artwork/figure.png" "$out/armoured-figure.png"

ls -l "$out"/*.png
