#!/usr/bin/env bash
# Every text the picture scripts show fits and has its glyphs, in one
# language at one window size: each script of docs/screenshots/ (and the
# browser's) is run headless with its pictures replaced by check-texts, so
# the texts are checked wherever a picture of them is taken.
#
#   text_fit_test.sh APP SOURCE_DIR LANG SIZE
set -euo pipefail
app="$1" src="$2" lang="$3" size="$4"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BRASTEL_DATA_HOSTURL=
# A short folder: the share sheet names the folder a picture went to.
work="$(mktemp -d /tmp/text-fit.XXXXXX)"
trap 'rm -rf "$work"' EXIT

scripts=("$src"/docs/screenshots/*.script "$src"/tests/browser/browser_screenshots.script)
failed=0
for script in "${scripts[@]}"; do
  name="$(basename "$script" .script)"
  dir="$work/$name"
  mkdir -p "$dir"
  # A picture's line checks the texts instead; a hold keeps its picture.
  # The scripts' expected texts are English: another language shows others.
  sed -E -e 's/^screenshot .*/check-texts/' -e '/^expect-text /d' "$script" > "$dir/run.script"
  if ! (cd "$dir" && "$app" --headless --lang "$lang" --size "$size" --data-dir "$dir/data" \
          --clock 1767225600 --script "$dir/run.script" >"$dir/out.log" 2>&1); then
    echo "--- $name ($lang, $size):"
    grep -v '^warning' "$dir/out.log" | head -40
    failed=1
  fi
done
exit $failed
