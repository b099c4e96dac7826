#!/bin/sh
# Fuzzes the save-file loader (see run-fuzz.sh for the settings).
#
#   bench/fuzz/run-save-loader.sh [SECONDS]
exec "$(dirname "$0")/run-fuzz.sh" save-loader "$@"
