#!/bin/sh
# Runs one fuzz target for a fixed time on a copy of its seed corpus (the
# repository is never written). Usage: run_fuzzer.sh FUZZER CORPUS WORKDIR SECONDS
# Exits non-zero when the fuzzer finds a crash, a sanitizer report or a
# failed check, or when a seed does not pass. Seeds made in the build tree
# (YOXI_FUZZ_EXTRA_SEEDS, a folder) join the corpus; a dictionary beside
# the target's sources (tests/fuzz/<name>.dict) is used.
set -eu
fuzzer=$1 corpus=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$corpus"/* "$work/corpus/"
if [ -n "${YOXI_FUZZ_EXTRA_SEEDS:-}" ] && [ -d "$YOXI_FUZZ_EXTRA_SEEDS" ]; then
  cp "$YOXI_FUZZ_EXTRA_SEEDS"/* "$work/corpus/"
fi
dict="$(dirname "$0")/$(basename "$corpus").dict"
set --
[ -f "$dict" ] && set -- -dict="$dict"
cd "$work"
exec "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$@" "$work/corpus"
