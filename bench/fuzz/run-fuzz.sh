#!/bin/sh
# Builds one of the fuzz targets with clang's libFuzzer, address and
# undefined-behaviour sanitizers, from the project's own CMake targets (a
# BRASTEL_FUZZ build tree), generates its seed corpus and fuzzes for a bounded
# time (default 60 seconds). CTest runs each for a few seconds when clang is
# installed (bench/fuzz/CMakeLists.txt).
#
#   bench/fuzz/run-fuzz.sh save-loader|net-answers [SECONDS]
#
# save-loader fuzzes the save-file loader, net-answers the readers of the
# server's answers. The clang build tree is $BRASTEL_FUZZ_BUILD (default
# build-fuzz/ in the checkout being fuzzed: a CMake tree belongs to one source
# folder, so two clones never share one); work files go to $BRASTEL_FUZZ_DIR
# (default build-fuzz/work-<name>); a crash leaves its input there as crash-*.
# BRASTEL_FUZZ_JOBS=N runs N workers in parallel.
set -eu

NAME=${1:?usage: run-fuzz.sh save-loader|net-answers [SECONDS]}
SECONDS_TO_RUN=${2:-60}
case "$NAME" in
save-loader) TARGET=save_loader DICT=save-file.dict MAX_LEN=65536 ;;
net-answers) TARGET=net_answer DICT=net-answers.dict MAX_LEN=262144 ;;
*) echo "run-fuzz.sh: unknown fuzz target '$NAME' (save-loader or net-answers)" >&2; exit 2 ;;
esac
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${BRASTEL_FUZZ_BUILD:-$ROOT/build-fuzz}
WORK=${BRASTEL_FUZZ_DIR:-$ROOT/build-fuzz/work-$NAME}
CXX=${CXX:-$(command -v clang++-14 || command -v clang++)}
CC=${CC:-$(command -v clang-14 || command -v clang)}
JOBS=${BRASTEL_FUZZ_JOBS:-1}
BUILD_JOBS=${BRASTEL_FUZZ_BUILD_JOBS:-4}

mkdir -p "$BUILD" "$WORK/corpus"
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
    export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
fi

# A CMake tree is bound to the source folder it was configured from; say so
# plainly instead of letting CMake refuse a tree made for another checkout.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$ROOT" "$BUILD/CMakeCache.txt"; then
    echo "run-fuzz.sh: $BUILD was configured for another source folder; remove it or set BRASTEL_FUZZ_BUILD" >&2
    exit 1
fi
echo "building the fuzz target with $CXX in $BUILD"
# Configured every time (quick once cached), so a target added since the
# tree was made is known to it.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_C_COMPILER="$CC" -DBRASTEL_FUZZ=ON -DBRASTEL_WERROR=OFF >"$BUILD/configure.log" 2>&1 ||
    { cat "$BUILD/configure.log" >&2; exit 1; }
cmake --build "$BUILD" --target "${TARGET}_fuzz" "${TARGET}_seeds" -j "$BUILD_JOBS" >"$BUILD/build.log" 2>&1 ||
    { tail -50 "$BUILD/build.log" >&2; exit 1; }
FUZZ="$BUILD/bench/fuzz/${TARGET}_fuzz"
"$BUILD/bench/fuzz/${TARGET}_seeds" "$WORK/corpus"

echo "fuzzing for $SECONDS_TO_RUN seconds in $WORK"
cd "$WORK"
# With more than one job each worker logs to fuzz-<n>.log in $WORK.
PARALLEL=""
if [ "$JOBS" -gt 1 ]; then PARALLEL="-jobs=$JOBS -workers=$JOBS"; fi
# shellcheck disable=SC2086
exec "$FUZZ" -max_total_time="$SECONDS_TO_RUN" -max_len="$MAX_LEN" -timeout=10 -rss_limit_mb=2048 \
    $PARALLEL -dict="$HERE/$DICT" -print_final_stats=1 "$WORK/corpus"
