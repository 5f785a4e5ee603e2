#!/bin/sh
# A long run of one fuzz target: TARGET (numbers, utf, registry, bundle,
# api_sequence or swf_movie) for RUNS executions (default 10,000,000) on a copy of its
# seed corpus, with the sanitizer settings of the test command. The corpus
# the run grows, its log and any finding stay in build/host-fuzz/long/TARGET
# (the repository is never written); a finding is named at the end and makes
# the script fail. Builds build/host-fuzz first when needed.
#
# Further arguments go to libFuzzer: a cap on the input size keeps the
# executions per second up on a long run.
#
#   ./tools/fuzz-long.sh bundle
#   ./tools/fuzz-long.sh api_sequence 1000000 -max_len=192
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz-long.sh TARGET [RUNS [libFuzzer flags...]]}
runs=${2:-10000000}
shift $(( $# < 2 ? $# : 2 ))
seeds="$root/tests/fuzz/corpus/$target"
[ -d "$seeds" ] || { echo "no fuzz target '$target' (see tests/fuzz/corpus/)" >&2; exit 2; }

"$root/tools/configure-and-build.sh" host-fuzz
fuzzer="$root/build/host-fuzz/bin/${target}_fuzzer"
work="$root/build/host-fuzz/long/$target"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$seeds"/* "$work/corpus/"
# The seeds made in the build tree (the fetched real movies decompressed, the
# hostile-movie shapes) and the target's dictionary, where there are.
extra="$root/build/host-fuzz/tests/fuzz/seeds/$target"
if [ "$target" = swf_movie ]; then
  "$root/build/host-fuzz/bin/make_real_movie_seeds" "$root/build/test-data/movies" "$extra" >/dev/null
fi
[ -d "$extra" ] && cp "$extra"/* "$work/corpus/"
dict="$root/tests/fuzz/$target.dict"
[ -f "$dict" ] && set -- -dict="$dict" "$@"

echo "=== $target: $runs executions, log in $work/log"
status=0
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$fuzzer" -runs="$runs" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 "$@" \
  -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
grep -E '^(Done|stat::number_of_executed_units)' "$work/log" || true
if [ $status -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  echo "FINDING: see $work/log and $work/artifacts/" >&2
  tail -n 40 "$work/log" >&2
  exit 1
fi
echo "clean"
