#!/usr/bin/env bash
# `make run` configures with the run preset: its build must hold the app,
# the server and the artwork and no test or benchmark target, and must
# configure without the test and benchmark libraries installed.
#
#   run_targets_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
SOURCE=$1
WORK=$2
rm -rf "$WORK"
cmake -S "$SOURCE" -B "$WORK" --preset run \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$WORK.log" 2>&1 ||
  { cat "$WORK.log"; echo "FAIL: the run build does not configure without the test libraries"; exit 1; }
targets=$(cmake --build "$WORK" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | sort)
echo "targets of the run build:"
echo "$targets" | tr '\n' ' '
echo
status=0
for want in brastel brastel-server brastel-artgen brastel_assets brastel_widgets brastel_shared; do
  echo "$targets" | grep -qx "$want" || { echo "FAIL: no target $want"; status=1; }
done
if echo "$targets" | grep -E '_tests?$|^bench|gtest|gmock|benchmark|brastel-seed|bare-httplib'; then
  echo "FAIL: the run build holds the test or benchmark targets above"
  status=1
fi
rm -rf "$WORK" "$WORK.log"
exit $status
