#!/bin/sh
# Fuzzes the readers of the server's answers (see run-fuzz.sh for the settings).
#
#   bench/fuzz/run-net-answers.sh [SECONDS]
exec "$(dirname "$0")/run-fuzz.sh" net-answers "$@"
