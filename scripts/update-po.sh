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
  mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
  xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=N_ \
    --add-comments=TRANSLATORS: --package-name=Brastel --msgid-bugs-address=dev@brastel.example.org \
    --add-location=file --sort-by-file --output="$1" "${sources[@]}"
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
