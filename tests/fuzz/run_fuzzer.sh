#!/bin/sh
# Runs one fuzz target for a fixed time on a copy of its seed corpus (the
# repository is never written). Usage: run_fuzzer.sh FUZZER CORPUS WORKDIR SECONDS
# Exits non-zero when the fuzzer finds a crash, a sanitizer report or a
# failed check, or when a seed does not pass.
set -eu
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$corpus"/* "$work/corpus/"
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus"
