#!/bin/sh
# Builds the save-file loader's fuzz target with clang's libFuzzer, address
# and undefined-behaviour sanitizers, generates its seed corpus and fuzzes
# for a bounded time (default 60 seconds). Not part of CTest.
#
#   bench/fuzz/run-save-loader.sh [SECONDS]
#
# Work files go to $BRASTEL_FUZZ_DIR (default /tmp/brastel-fuzz-save-loader);
# a crash leaves its input there as crash-*. BRASTEL_FUZZ_JOBS=N runs N
# workers in parallel.
set -eu

SECONDS_TO_RUN=${1:-60}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
WORK=${BRASTEL_FUZZ_DIR:-/tmp/brastel-fuzz-save-loader}
CXX=${CXX:-$(command -v clang++-14 || command -v clang++)}
JOBS=${BRASTEL_FUZZ_JOBS:-1}

mkdir -p "$WORK/corpus"
SOURCES="$ROOT/src/storage/save_file_reader.cpp $ROOT/src/storage/save_file_check.cpp
         $ROOT/src/storage/save_file_writer.cpp $ROOT/src/wire/save_item_info.cpp"
FLAGS="-std=c++20 -O1 -g -I$ROOT/src -fno-omit-frame-pointer"

echo "building the fuzz target with $CXX"
# shellcheck disable=SC2086
"$CXX" $FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "$HERE/save_loader_fuzz.cpp" $SOURCES -lsimdjson -lcrypto -o "$WORK/save_loader_fuzz"
# shellcheck disable=SC2086
"$CXX" $FLAGS "$HERE/save_loader_seeds.cpp" $SOURCES -lsimdjson -lcrypto -o "$WORK/save_loader_seeds"
"$WORK/save_loader_seeds" "$WORK/corpus"

# Tokens of the file format, so mutations build plausible keys.
cat > "$WORK/save-file.dict" <<'DICT'
"\"unixtime\":"
"\"saveCnt\":"
"jitemCnt"
"\"si0"
"\"si1"
"JW0"
"JW59"
"bodyColor_r"
"bringRScaleW"
"itemColor2_b"
"rotate"
"\xEF\xBB\xBF"
"2147483647"
"-2147483648"
"2147483648"
DICT

echo "fuzzing for $SECONDS_TO_RUN seconds in $WORK"
cd "$WORK"
# With more than one job each worker logs to fuzz-<n>.log in $WORK.
PARALLEL=""
if [ "$JOBS" -gt 1 ]; then PARALLEL="-jobs=$JOBS -workers=$JOBS"; fi
# shellcheck disable=SC2086
exec ./save_loader_fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    $PARALLEL -dict="$WORK/save-file.dict" -print_final_stats=1 "$WORK/corpus"
