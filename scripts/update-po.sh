#!/usr/bin/env bash
# Gathers every text marked with tr() or N_() in src/ into po/brastel.pot and
# merges it into each language's catalogue (po/LANG.po): new texts come in
# untranslated, texts gone from the code are kept as obsolete entries.
#
#   scripts/update-po.sh           update po/brastel.pot and po/*.po
#   scripts/update-po.sh --check   change nothing; fail unless every text of
#                                  the code is translated in every catalogue
#                                  and each catalogue compiles without a warning
set -euo pipefail
cd "$(dirname "$0")/.."

# write_template FILE: the texts of the code, as a catalogue template.
write_template() {
  local out
  out="$(realpath -m "$1")"
  mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
  # xgettext takes "emplace<ui::TextView>(" for no call at all: it reads a
  # copy of the sources without the template arguments (the same lines, so
  # the locations stay right).
  local copy
  copy="$(mktemp -d)"
  for f in "${sources[@]}"; do
    mkdir -p "$copy/$(dirname "$f")"
    sed -E 's/\b(emplace|make_unique)<[^<>();]*(<[^<>();]*>[^<>();]*)?>\(/\1(/g' "$f" > "$copy/$f"
  done
  pushd "$copy" >/dev/null
  # Views translate what they are given (TextView, a button's label and
  # tip), so the texts handed to them and to the helpers that make them are
  # texts of the catalogue wherever they stand.
  xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=N_ \
    --keyword=setText:1 --keyword=setLabel:1 --keyword=setTooltip:1 --keyword=setMessage:1 \
    --keyword=emplace:2 --keyword=TextView:2 --keyword=openPanl:1 --keyword=showMessage:1 \
    --keyword=addMenuButton:4 --keyword=iconButton:4 --keyword=navButton:4 --keyword=pick:7 --keyword=next:3 --keyword=scene:6 \
    --add-comments=TRANSLATORS: --package-name=Brastel --msgid-bugs-address=dev@brastel.example.org \
    --add-location=file --sort-by-file --output="$out" "${sources[@]}" 2>"$out.log" ||
    { cat "$out.log" >&2; rm -f "$out.log"; popd >/dev/null; rm -rf "$copy"; return 1; }
  popd >/dev/null
  rm -rf "$copy"
  # setText("") clears a view; it is no text, and xgettext's warning about
  # it says nothing else.
  grep -v -e 'Empty msgid' -e 'gettext("") returns' -e 'meta information, not' "$out.log" >&2 || true
  rm -f "$out.log"
  # Not texts: a picture's path handed to an emplace, punctuation, and the
  # first piece of a text joined from pieces (it ends in a space or a line
  # break; such a text is shown as it is joined, so it stays English until it
  # is written with places for fill()). The test reads each entry's whole
  # message id: msggrep would match its lines one by one, and take a text
  # with an empty line or a line of places alone for punctuation.
  awk -v RS= -v ORS='\n\n' '
    {
      id = ""; inId = 0
      n = split($0, line, "\n")
      for (i = 1; i <= n; i++) {
        if (line[i] ~ /^msgid "/) { inId = 1; s = substr(line[i], 8) }
        else if (inId && line[i] ~ /^"/) { s = substr(line[i], 2) }
        else { inId = 0; continue }
        id = id substr(s, 1, length(s) - 1)
      }
      gsub(/\\n/, "\n", id)
      # The header is the entry of the empty message id.
      if (id != "" && (id ~ /^[a-z_0-9]+\/[a-zA-Z_0-9\/]+$/ || id == "rectselect" || id !~ /[A-Za-z]/ || id ~ /[ \n]$/)) next
      print
    }' "$1" > "$1.kept"
  msgcat --output-file="$1" "$1.kept"
  rm -f "$1.kept"
  # The template's date would change on every run; only its texts matter.
  sed -i 's/^"POT-Creation-Date: .*\\n"$/"POT-Creation-Date: 2027-01-01 00:00+0000\\n"/' "$1"
}

if [ "${1:-}" = "--check" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  write_template "$work/brastel.pot"
  failed=0
  for po in po/*.po; do
    # msgcmp counts an untranslated or fuzzy entry as missing.
    if ! msgcmp "$po" "$work/brastel.pot" 2>"$work/msgcmp.log"; then
      echo "$po lacks translations of texts the code shows (run scripts/update-po.sh, then translate):"
      grep -v '^msgcmp: ' "$work/msgcmp.log" | head -20
      failed=1
    fi
    if ! msgfmt --check --output-file=/dev/null "$po" 2>"$work/msgfmt.log" || [ -s "$work/msgfmt.log" ]; then
      echo "$po does not compile cleanly:"
      cat "$work/msgfmt.log"
      failed=1
    fi
    if msgattrib --only-fuzzy --no-obsolete "$po" | grep -q '^msgid'; then
      echo "$po has fuzzy entries: check them and drop the fuzzy mark"
      failed=1
    fi
  done
  exit $failed
fi

write_template po/brastel.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-fuzzy-matching --add-location=file --sort-by-file "$po" po/brastel.pot
done
