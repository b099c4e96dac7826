#!/usr/bin/env bash
# Builds both Debian packages from the build tree and checks them as a user's
# system would see them: their file lists, the desktop entry, the systemd
# unit, lintian, and the app run headless from the package's files in a
# scratch root, where it must draw the same title scene as the build tree's.
# Last, make install's path: a DESTDIR install of the same tree.
#
#   package_test.sh BUILD_DIR WORK_DIR PREFIX
#
# PREFIX is the tree's configured install prefix. The packages install into
# /usr, and the programs look for their settings under the prefix they were
# configured with, so packages are made and checked only for a tree
# configured with /usr (cmake --preset default). Any other prefix checks
# make install's path alone: the programs under PREFIX in a DESTDIR, and the
# app run from there drawing the build tree's title scene.
#
# Exit 77 (skipped) where dpkg-deb is missing; every other tool it needs is
# in the test group of scripts/install-deps.sh.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$2
PREFIX=$3
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
PACKAGES=yes
if [ "$PREFIX" != /usr ]; then
  PACKAGES=no
  echo "this tree installs into $PREFIX; the Debian packages are made only for the prefix /usr" \
       "(cmake --preset default), so only make install's path is checked"
fi

if [ "$PACKAGES" = yes ] && ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb is missing: no Debian packages to check here"
  exit 77
fi
if [ "$PACKAGES" = yes ]; then
  for tool in cpack lintian desktop-file-validate; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh test installs it)"; exit 1; }
  done
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

SCRIPT="$WORK/title.script"
run_title() { # binary out.png log
  sed "s|@OUT@|$2|" "$SCRIPT.in" >"$SCRIPT"
  mkdir -p "$WORK/home"
  # Nothing listens on the discard port: registration fails at once, alike
  # for both runs.
  env -i PATH=/usr/bin:/bin HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config" \
    BRASTEL_DATA_HOSTURL=http://127.0.0.1:9/brastel/ \
    "$1" --headless --data-dir "$WORK/home/data-$(basename "$2" .png)" --clock 1767225600 --script "$SCRIPT" >"$3" 2>&1
}
# The installed app, headless: its own artwork, the title scene the build
# tree's app draws.
check_title() { # installed-binary
  run_title "$1" "$WORK/installed.png" "$WORK/installed.log" ||
    { cat "$WORK/installed.log"; fail "the installed app did not run its script"; }
  grep -q 'artwork folder' "$WORK/installed.log" && { cat "$WORK/installed.log"; fail "the installed app found no artwork"; }
  run_title "$BUILD/src/app/brastel" "$WORK/built.png" "$WORK/built.log" || fail "the build tree's app did not run"
  cmp -s "$WORK/installed.png" "$WORK/built.png" || fail "the installed app draws another title scene than the build tree's"
}

built=$(cd "$BUILD/assets" && find . -name '*.png' | wc -l)
rm -rf "$WORK"
mkdir -p "$WORK"
printf 'expect-scene S_Start\nexpect-shown onStart\nscreenshot %s\nquit\n' '@OUT@' >"$SCRIPT.in"

if [ "$PACKAGES" = yes ]; then
  cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; exit 1; }
  app_deb=$(ls "$WORK"/out/brastel_*.deb)
  server_deb=$(ls "$WORK"/out/brastel-server_*.deb)
  data_deb=$(ls "$WORK"/out/brastel-data_*.deb)

  # --- File lists: what each package must hold, and nothing of the other's.
  dpkg-deb -c "$app_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/app.files"
  dpkg-deb -c "$server_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/server.files"
  dpkg-deb -c "$data_deb" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/data.files"
  expect_file() { # list path
    grep -qxF "$2" "$WORK/$1.files" || fail "$1 package lacks $2"
  }
  for f in /usr/bin/brastel /etc/brastel/brastel.conf /usr/share/applications/org.example.Brastel.desktop \
           /usr/share/icons/hicolor/128x128/apps/org.example.Brastel.png /usr/share/man/man1/brastel.1.gz \
           /usr/share/doc/brastel/copyright /usr/share/doc/brastel/changelog.gz \
           /usr/share/locale/ja/LC_MESSAGES/brastel.mo /usr/share/locale/de/LC_MESSAGES/brastel.mo; do
    expect_file app "$f"
  done
  for f in /usr/share/brastel/assets/ui/app_icon.png /usr/share/doc/brastel-data/copyright; do
    expect_file data "$f"
  done
  for f in /usr/bin/brastel-server /lib/systemd/system/brastel-server.service /etc/brastel/brastel-server.conf \
           /etc/brastel/chkkey /usr/share/man/man8/brastel-server.8.gz /usr/share/doc/brastel-server/copyright; do
    expect_file server "$f"
  done
  # Every sprite the build drew is packaged, once: in the artwork package
  # both programs draw from.
  packaged=$(grep -c '^/usr/share/brastel/assets/.*\.png$' "$WORK/data.files" || true)
  [ "$built" -eq "$packaged" ] || fail "the build drew $built pictures, the package holds $packaged"
  grep -E 'brastel-server|systemd' "$WORK/app.files" && fail "the app package holds server files"
  grep -E '/usr/bin/brastel$|assets' "$WORK/server.files" && fail "the server package holds app files"
  grep -E 'assets' "$WORK/app.files" && fail "the app package holds the artwork"
  grep -E '^/usr/(s?bin|lib)/.' "$WORK/data.files" && fail "the artwork package holds programs"
  programs=$(sort -u "$WORK/app.files" "$WORK/server.files" | grep -E '^/usr/(s?bin|games)/.' | tr '\n' ' ')
  [ "$programs" = "/usr/bin/brastel /usr/bin/brastel-server " ] || fail "the packages hold the programs $programs"

  dpkg-deb -f "$app_deb" Depends | grep -q 'fonts-dejavu-core' || fail "brastel does not depend on fonts-dejavu-core"
  dpkg-deb -f "$app_deb" Depends | grep -q 'fonts-noto-cjk' || fail "brastel does not depend on fonts-noto-cjk"
  dpkg-deb -f "$app_deb" Depends | grep -q 'libsdl2-2.0-0' || fail "brastel lacks its library dependencies"
  dpkg-deb -f "$app_deb" Recommends | grep -q 'xdg-utils' || fail "brastel does not recommend xdg-utils"
  dpkg-deb -f "$server_deb" Depends | grep -q 'libsystemd0' || fail "brastel-server lacks its library dependencies"
  for deb in "$app_deb" "$server_deb"; do
    dpkg-deb -f "$deb" Depends | grep -q 'brastel-data (= ' || fail "$(basename "$deb") does not depend on its artwork"
  done
  [ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "brastel-data is not Architecture: all"

  # --- Unpack both into one scratch root, as dpkg would lay them out.
  ROOT="$WORK/root"
  dpkg-deb -x "$app_deb" "$ROOT"
  dpkg-deb -x "$server_deb" "$ROOT"
  dpkg-deb -x "$data_deb" "$ROOT"
  [ "$(stat -c %a "$ROOT/etc/brastel/chkkey")" = 600 ] || fail "the key file is readable by others"

  # Design links (brastel://d/<number>) open in the app.
  entry="$ROOT/usr/share/applications/org.example.Brastel.desktop"
  grep -qxF 'MimeType=x-scheme-handler/brastel;' "$entry" || fail "the desktop entry does not take brastel:// links"
  grep -qxF 'Exec=brastel %u' "$entry" || fail "the desktop entry does not pass the link on"
  desktop-file-validate "$ROOT/usr/share/applications/org.example.Brastel.desktop" >"$WORK/desktop.log" 2>&1 || true
  [ -s "$WORK/desktop.log" ] && { cat "$WORK/desktop.log"; fail "desktop-file-validate complains"; }

  unit="$ROOT/lib/systemd/system/brastel-server.service"
  for want in Type=notify DynamicUser=yes StateDirectory=brastel ProtectSystem=strict NoNewPrivileges=yes \
              LoadCredential=chkkey:/etc/brastel/chkkey; do
    grep -qxF "$want" "$unit" || fail "the unit lacks $want"
  done
  if command -v systemd-analyze >/dev/null; then
    # Verified inside the scratch root, so ExecStart's binary is the packaged
    # one; the host's own units supply the targets it orders itself after.
    cp -an /lib/systemd/system/. "$ROOT/lib/systemd/system/" 2>/dev/null || true
    systemd-analyze verify --man=no --root="$ROOT" brastel-server.service >"$WORK/verify.log" 2>&1 || true
    [ -s "$WORK/verify.log" ] && { cat "$WORK/verify.log"; fail "systemd-analyze verify complains"; }
  else
    echo "systemd-analyze is missing: the unit is checked by lintian alone"
  fi

  # Errors fail the test; warnings are shown. Running as root only warns.
  lintian --tag-display-limit 0 "$app_deb" "$server_deb" "$data_deb" >"$WORK/lintian.log" 2>&1 || true
  cat "$WORK/lintian.log"
  grep -q '^E: ' "$WORK/lintian.log" && fail "lintian reports errors"

  # --- The packaged programs carry no path of this build machine.
  for bin in "$ROOT/usr/bin/brastel" "$ROOT/usr/bin/brastel-server"; do
    if grep -aqF -e "$BUILD" -e "$SOURCE" "$bin"; then fail "$bin holds a build-tree path"; fi
  done

  # --- The app from the scratch root.
  check_title "$ROOT/usr/bin/brastel"
fi

# --- make install's path: a DESTDIR install of the same tree.
DESTDIR="$WORK/destdir" cmake --install "$BUILD" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; exit 1; }
(cd "$WORK/destdir" && find . ! -type d | sed 's|^\.||' | sort) >"$WORK/destdir.files"
if [ "$PACKAGES" = yes ]; then
  # The same files as the packages.
  sort -u "$WORK/app.files" "$WORK/server.files" "$WORK/data.files" | grep -v '/$' | grep -v '^/usr/share/lintian/' >"$WORK/packaged.files"
  grep -v '^/usr/share/lintian/' "$WORK/destdir.files" | diff "$WORK/packaged.files" - ||
    fail "make install lays out other files than the packages"
else
  for f in "$PREFIX/bin/brastel" "$PREFIX/bin/brastel-server" "$PREFIX/share/brastel/assets/ui/app_icon.png"; do
    grep -qxF "$f" "$WORK/destdir.files" || fail "make install lacks $f"
  done
  installed=$(grep -c "^$PREFIX/share/brastel/assets/.*\.png\$" "$WORK/destdir.files" || true)
  [ "$built" -eq "$installed" ] || fail "the build drew $built pictures, make install installs $installed"
  check_title "$WORK/destdir$PREFIX/bin/brastel"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed; the work files are in $WORK"
  exit 1
fi
if [ "$PACKAGES" = yes ]; then echo "the three packages pass"; else echo "make install's path passes"; fi
