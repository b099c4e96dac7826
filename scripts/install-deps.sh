#!/usr/bin/env bash
# The one list of Debian 12 packages Brastel needs, grouped by purpose, and
# the one script that installs the missing ones of the groups asked for.
#
#   scripts/install-deps.sh [GROUP...]        install (default group: run)
#   scripts/install-deps.sh --list GROUP...   print the packages, one a line
#
#   run      build and run the app, the server and the artwork (make run)
#   package  build the Debian packages (make package)
#   test     the test suites, on top of run and package (make test)
#   bench    Google Benchmark programs and the load test (make bench)
#   fuzz     libFuzzer targets (make fuzz)
#   pictures the README's pictures (scripts/screenshots.sh)
#
# Only missing packages are installed (with sudo when not root). The run
# group holds nothing that starts a service when installed: the database and
# web servers the tests and benchmarks use are in their own groups.
set -euo pipefail

group_run=(
  # toolchain
  build-essential cmake pkg-config
  # app
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  # app: the Japanese glyphs DejaVu lacks; msgfmt compiles the translations
  fonts-noto-cjk gettext
  libcurl4-openssl-dev nlohmann-json3-dev libsimdjson-dev libssl-dev
  # the layered export's OpenRaster and PNG zip files
  libzip-dev
  # the desktop: links and pictures open with xdg-open, the pictures folder
  # comes from xdg-user-dir
  xdg-utils xdg-user-dirs
  # server: HTTP front, SQLite and PostgreSQL clients, readiness for systemd
  libboost1.81-dev libcpp-httplib-dev libsqlite3-dev libpq-dev libsystemd-dev
  # server: the gallery's page templates (header only)
  libkainjow-mustache-dev
  # artwork
  libcairo2-dev libpng-dev libfontconfig-dev
)
group_package=(
  # dpkg-shlibdeps computes the packages' library dependencies
  dpkg-dev
)
group_test=(
  libgtest-dev libgmock-dev
  # a throwaway database cluster per test run (the package starts a service)
  postgresql
  # the proxy in front of the server in the tests of client addresses
  nginx-light
  # the fuzz target the suite builds and runs briefly; make tsan's compiler
  # and its ThreadSanitizer runtime
  clang libclang-rt-14-dev
  # checks of the built packages
  lintian desktop-file-utils
  # the gallery's pages in a real browser, headless
  chromium-headless-shell
  # the readers of the layered export (Debian's /usr/bin/python3 with these)
  python3 python3-numpy python3-pil
)
group_bench=(
  libbenchmark-dev
  # the load test and its static-file yardstick (nginx starts a service)
  wrk nginx-light
)
group_fuzz=(
  clang libclang-rt-14-dev
)
group_pictures=(
  # crops and joins the pictures the headless app takes
  imagemagick
)

packages_of() {
  case "$1" in
    run) printf '%s\n' "${group_run[@]}" ;;
    package) printf '%s\n' "${group_package[@]}" ;;
    # The suite builds what make run builds and checks the packages.
    test) packages_of run; packages_of package; printf '%s\n' "${group_test[@]}" ;;
    bench) packages_of run; printf '%s\n' "${group_bench[@]}" ;;
    fuzz) packages_of run; printf '%s\n' "${group_fuzz[@]}" ;;
    pictures) packages_of run; printf '%s\n' "${group_pictures[@]}" ;;
    *) echo "install-deps.sh: unknown group \"$1\" (run, package, test, bench, fuzz, pictures)" >&2; return 1 ;;
  esac
}

list_only=false
if [ "${1:-}" = "--list" ]; then
  list_only=true
  shift
fi
[ $# -gt 0 ] || set -- run

for group in "$@"; do packages_of "$group" >/dev/null || exit 2; done
mapfile -t wanted < <(for group in "$@"; do packages_of "$group"; done | awk '!seen[$0]++')

if $list_only; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing for $*: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
